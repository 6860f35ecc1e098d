#include "game/services/ReviewManager.h"

#include "engine/platform/StoreReview.h"
#include "game/flow/Define.h"

namespace Tarn {

void ReviewManager::ShowRequestReview() { Engine::StoreReview::Get().RequestReview(Define::ANDROID_STORE_URL); }

}  // namespace Tarn
