/*
 * Keeps screen limits, the frame rate and a few changeable run-wide values as static members, so
 * no object is needed to use them. The server strings start empty, and SetServerData fills them
 * from any type that has ep_res, ep_webview and res_ver.
 */
#pragma once
#include <cstdint>
#include <string>

#include "tarn/engine/core/Math.h"

namespace Tarn {

// Game-wide static values.
class GameModel {
public:
    static inline const Engine::Vector2 IdealScreenSize{1334.f, 750.f};
    static inline const Engine::Vector2 MaxScreenSize{1624.f, 750.f};
    static constexpr std::int32_t MaxResolutionSize = 1920;
    static constexpr std::int32_t FrameRate = 30;

    static float IdealAspectRate() { return IdealScreenSize.x / IdealScreenSize.y; }
    // 1624 / 750 is about 2.1653 and the result about 2.1663, so a screen of exactly the maximum
    // size stays below the limit.
    static float MaxAspectRate() { return MaxScreenSize.x / MaxScreenSize.y + 0.001f; }

    static inline std::string ResourceServerAddress;
    static inline std::string WebviewServerAddress;
    static inline std::string ResourceVersion;
    static inline bool IsTutorialEnd = false;
    static inline std::int32_t PolicyVersion = -1;

    // Copies the server addresses and resource version of a gate-open answer.
    template <class GateOpenData>
    static void SetServerData(const GateOpenData& data) {
        ResourceServerAddress = data.ep_res;
        WebviewServerAddress = data.ep_webview;
        ResourceVersion = data.res_ver;
    }
};

}  // namespace Tarn
