#pragma once
#include "tarn/engine/core/Component.h"
#include "tarn/engine/core/Math.h"

namespace Engine {

// The scene's look that is not tied to one object: ambient light, sky gradient, fog and ground
// shadow tint. One set per runtime; a RenderEnvironment component in a scene sets it from data.
struct RenderSettings {
    Color ambientSkyColor{0.48f, 0.54f, 0.68f, 1};
    Color ambientGroundColor{0.40f, 0.36f, 0.32f, 1};
    Color skyTopColor{0.36f, 0.62f, 0.95f, 1};
    Color skyHorizonColor{0.82f, 0.91f, 1.0f, 1};
    Color skyBottomColor{0.90f, 0.92f, 0.95f, 1};
    bool fog = true;
    Color fogColor{0.82f, 0.91f, 1.0f, 1};
    float fogStartDistance = 40.f;
    float fogEndDistance = 140.f;
    Color shadowColor{0.16f, 0.18f, 0.32f, 1};

    // The settings of the current runtime.
    static RenderSettings& Current();

    template <class V>
    void VisitFields(V& v) {
        v("ambientSkyColor", ambientSkyColor);
        v("ambientGroundColor", ambientGroundColor);
        v("skyTopColor", skyTopColor);
        v("skyHorizonColor", skyHorizonColor);
        v("skyBottomColor", skyBottomColor);
        v("fog", fog);
        v("fogColor", fogColor);
        v("fogStartDistance", fogStartDistance);
        v("fogEndDistance", fogEndDistance);
        v("shadowColor", shadowColor);
    }
};

// Puts its settings into the runtime's RenderSettings when enabled.
class RenderEnvironment final : public Component {
public:
    RenderSettings settings;
    template <class V>
    void VisitFields(V& v) { settings.VisitFields(v); }

protected:
    void OnEnable() override { RenderSettings::Current() = settings; }
};

}  // namespace Engine
