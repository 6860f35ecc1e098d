#pragma once
#include <memory>
#include <string>

namespace Engine {

// The platform's request for a store review of the app.
class StoreReview {
public:
    virtual ~StoreReview() = default;

    // The current runtime's (the local one unless another was installed).
    static StoreReview& Get();
    static void Install(std::shared_ptr<StoreReview> review);

    // Asks the player for a review of the app whose store page is `storePageUrl`.
    virtual void RequestReview(const std::string& storePageUrl) = 0;
};

// Without an in-app review prompt: logs the request and opens the store page in the browser.
class StoreReviewLocal final : public StoreReview {
public:
    void RequestReview(const std::string& storePageUrl) override;
};

}  // namespace Engine
