/*
 * Hands the store address from Define to the engine's store review service.
 */
#include "game/services/ReviewManager.h"

#include "engine/services/StoreReview.h"
#include "game/data/Define.h"

namespace Tarn {

void ReviewManager::ShowRequestReview() { Engine::StoreReview::Get().RequestReview(Define::ANDROID_STORE_URL); }

}  // namespace Tarn
