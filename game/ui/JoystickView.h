#pragma once
#include "tarn/engine/core/Component.h"
#include "tarn/engine/core/Object.h"
#include "tarn/engine/ui/RectTransform.h"

namespace Tarn {

// The floating joystick under the finger while the player steers: a ring where the drag is
// anchored and a knob toward the finger, at most `radius` units from the ring's middle. Steering
// keys show the same stick pushed all the way their way, at a fixed place of the area
// (`keyboardPlace`, 0 … 1 across and up the area).
class JoystickView : public Engine::Component {
public:
    template <class V>
    void VisitFields(V& v) {
        v("ring", ring);
        v("knob", knob);
        v("radius", radius);
        v("keyboardPlace", keyboardPlace);
    }

    bool IsShown() const;
    // Where the ring and the knob sit (in the area's local units); meaningful while shown.
    Engine::Vector2 RingPosition() const;
    Engine::Vector2 KnobOffset() const;

protected:
    void LateUpdate() override;

private:
    Engine::Ref<Engine::RectTransform> ring;
    Engine::Ref<Engine::RectTransform> knob;
    float radius = 70.f;
    Engine::Vector2 keyboardPlace{0.13f, 0.25f};
};

}  // namespace Tarn
