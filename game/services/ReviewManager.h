#pragma once
#include "tarn/framework/core/SingletonClass.h"

namespace Tarn {

// Asks the player for a store review by opening the app's store page.
class ReviewManager : public QV::SingletonClass<ReviewManager> {
public:
    // Opens Define::ANDROID_STORE_URL through the platform's store review.
    void ShowRequestReview();

private:
    friend class QV::SingletonClass<ReviewManager>;
    ReviewManager() = default;
};

}  // namespace Tarn
