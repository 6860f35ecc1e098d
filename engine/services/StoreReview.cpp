/*
 * Keeps the runtime's store review service in a slot, and by default answers a request by opening
 * the store page through UrlOpener.
 */
#include "tarn/engine/services/StoreReview.h"

#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/services/UrlOpener.h"

namespace Engine {

namespace {
struct StoreReviewSlot {
    std::shared_ptr<StoreReview> review;
};
}  // namespace

StoreReview& StoreReview::Get() {
    auto& slot = Runtime::Current().Service<StoreReviewSlot>();
    // Fills an empty slot, whether never set or set to null by Install.
    if (!slot.review) slot.review = std::make_shared<StoreReviewLocal>();
    return *slot.review;
}

void StoreReview::Install(std::shared_ptr<StoreReview> review) {
    Runtime::Current().Service<StoreReviewSlot>().review = std::move(review);
}

void StoreReviewLocal::RequestReview(const std::string& storePageUrl) {
    Log::Info("Store review requested: opening the store page");
    // An address that UrlOpener refuses opens nothing and leaves a warning in the log.
    UrlOpener::Open(storePageUrl);
}

}  // namespace Engine
