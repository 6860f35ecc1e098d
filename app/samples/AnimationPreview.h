#pragma once
#include <string>
#include <vector>

#include "tarn/engine/anim/Animator.h"
#include "tarn/engine/core/Component.h"
#include "tarn/engine/ui/RectTransform.h"
#include "tarn/engine/ui/Slider.h"
#include "tarn/engine/ui/Text.h"

namespace Samples {

// Teaches: Engine::Animator driven from outside, as a preview tool. The player's and the
// companion's models (the "Body" of their templates, without the game's controllers) stand side
// by side; a button per state of their animator controllers plays that state, with the
// parameters its incoming transitions ask for so that the controller keeps it; a slider sets the
// playback speed and the camera orbits the two.
class AnimationPreview final : public Engine::Component {
public:
    struct Model {
        std::string label;    // "Player"
        std::string address;  // its template
        Engine::Ref<Engine::Animator> animator;
        std::vector<std::string> states;  // of the first layer, in the controller's order
        Engine::Ref<Engine::UI::Text> line;
    };

    template <class V>
    void VisitFields(V&) {}

    // Plays `state` on the model at `index`; false when there is no such model or state.
    bool Select(std::size_t index, const std::string& state);
    void SetSpeed(float speed);
    void SetOrbiting(bool on) { orbiting_ = on; }

    const std::vector<Model>& models() const { return models_; }
    float speed() const { return speed_; }
    float orbitAngle() const { return angle_; }

protected:
    void Start() override;
    void LateUpdate() override;

private:
    void PlaceCamera();
    std::vector<Model> models_;
    Engine::Ref<Engine::UI::Text> speedLabel_;
    Engine::Ref<Engine::UI::Slider> slider_;
    float speed_ = 1, angle_ = 160;
    bool orbiting_ = true;
};

}  // namespace Samples
