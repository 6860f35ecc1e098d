#pragma once

namespace Tarn {

struct Define {
    // The iOS store page; its page id is still a placeholder. Nothing opens it.
    static constexpr const char* IOS_STORE_URL = "https://apps.example.com/ios/app/tarn/id0000000000";
    // The Android store page by package id; the review request opens it.
    static constexpr const char* ANDROID_STORE_URL = "https://apps.example.com/android/details?id=com.tarn.game";
    // {0} stage number and two further texts; nothing in the game formats it.
    static constexpr const char* SNS_SHARE_MESSAGE = "I cleared STAGE{0} {1} {2} #Tarn #XXX";
};

}  // namespace Tarn
