#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/RectTransform.h"

namespace Tarn {

// The floating joystick under the finger while the player steers: a ring where the drag is
// anchored and a knob toward the finger, at most `radius` units from the ring's middle.
class JoystickView : public Engine::Component {
public:
    template <class V>
    void VisitFields(V& v) {
        v("ring", ring);
        v("knob", knob);
        v("radius", radius);
    }

    bool IsShown() const;

protected:
    void LateUpdate() override;

private:
    Engine::Ref<Engine::RectTransform> ring;
    Engine::Ref<Engine::RectTransform> knob;
    float radius = 70.f;
};

}  // namespace Tarn
