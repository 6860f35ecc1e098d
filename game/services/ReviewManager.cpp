/*
 * Hands the game's store address to the platform's store review service on each request.
 */
#include "tarn/game/services/ReviewManager.h"

#include "tarn/engine/services/StoreReview.h"
#include "tarn/game/data/Define.h"

namespace Tarn {

void ReviewManager::ShowRequestReview() { Engine::StoreReview::Get().RequestReview(Define::ANDROID_STORE_URL); }

}  // namespace Tarn
