/*
 * Puts two character models on a small stage and plays their animator states from buttons, while
 * the camera circles them. Start fills models_ once, and Select, SetSpeed and LateUpdate then work
 * on that list, with buttons naming a model by its index. A model that could not be loaded keeps
 * its place with an empty animator, so each user of the list checks for that. Speed goes through
 * SetSpeed whether it comes from the slider or from code, which keeps the animators, slider and
 * label in step.
 */
#include "tarn/app/samples/AnimationPreview.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cmath>

#include "tarn/app/samples/SampleKit.h"
#include "tarn/engine/anim/AnimatorController.h"
#include "tarn/engine/content/Assets.h"
#include "tarn/engine/content/Template.h"
#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/core/Time.h"
#include "tarn/engine/render/Camera.h"
#include "tarn/engine/render/Light.h"
#include "tarn/engine/render/Material.h"
#include "tarn/engine/render/Renderer.h"
#include "tarn/engine/ui/RectTransform.h"

namespace Samples {

using namespace Engine;

namespace {

// At 20 degrees a second a full circle takes 18 seconds.
constexpr float kOrbitDegreesPerSecond = 20, kOrbitRadius = 5.2f;

// The model of a character template: its child "Body" (meshes and the animator) as a template of
// its own, so that the preview carries none of the game's controllers.
std::shared_ptr<Template> BodyOf(const std::string& address) {
    std::string error;
    auto doc = Assets::Load<nlohmann::json>(address, error);
    if (doc && doc->contains("children")) {
        for (const auto& child : (*doc)["children"]) {
            if (child.value("name", "") != "Body") continue;
            // If parsing fails, the loop goes on and `error` keeps the parser's message. The text
            // below is used only when nothing else has been reported.
            if (auto t = Template::Parse(child, address + "#Body", error)) return t;
        }
        if (error.empty()) error = "no child \"Body\"";
    }
    Log::ErrorF("Animation preview: {}: {}", address, error);
    return nullptr;
}

// Sets a parameter so that the condition holds (triggers are left alone: they would fire).
void Satisfy(Animator& a, const AnimatorController& c, const AnimatorCondition& cond) {
    for (const AnimatorParameter& p : c.parameters) {
        if (p.name != cond.parameter) continue;
        // Picks a value one step on the right side of the threshold: greater than 0.5 gives 1.5,
        // less than 0.5 gives -0.5, not equal to 2 gives 3, and the remaining modes take the
        // threshold itself. For an Int the result is rounded, halves away from zero, so 1.5
        // becomes 2.
        const float t = cond.threshold;
        const float value = cond.mode == AnimatorConditionMode::Greater  ? t + 1
                            : cond.mode == AnimatorConditionMode::Less   ? t - 1
                            : cond.mode == AnimatorConditionMode::NotEqual ? t + 1
                                                                          : t;
        switch (p.type) {
            case AnimatorParameterType::Int: a.SetInteger(p.name, static_cast<int>(std::lround(value))); break;
            case AnimatorParameterType::Float: a.SetFloat(p.name, value); break;
            // A Bool has no threshold: mode If asks for true, and any other mode sets false.
            case AnimatorParameterType::Bool: a.SetBool(p.name, cond.mode == AnimatorConditionMode::If); break;
            case AnimatorParameterType::Trigger: break;
        }
    }
}

}  // namespace

// Builds the stage, then the page, then one stand and one button row for each model. The speed and
// camera are applied last, when the animators and widgets they act on exist.
void AnimationPreview::Start() {
    auto* sun = GameObject::Create("Sun");
    sun->transform()->SetRotation(Euler(50, -30, 0));
    sun->AddComponent<Light>();
    auto* ground = GameObject::Create("Ground");
    ground->transform()->SetLocalScale({0.8f, 1, 0.8f});
    auto* r = ground->AddComponent<MeshRenderer>();
    r->SetPrimitive(PrimitiveType::Plane);
    r->SetSharedMaterial(std::make_shared<Material>("Ground", Color(0.62f, 0.78f, 0.55f, 1)));

    SamplePage page("Animation preview", "The player's and the companion's animator states, played by name. "
                                         "The camera orbits; the slider sets the speed.",
                    FindObjectOfType<Camera>(), 600);
    // The list gets its final size here, before references to its elements are taken below.
    models_ = {{"Player", "Templates/Player/Player", {}, {}, {}}, {"Companion", "Templates/Player/Companion", {}, {}, {}}};
    for (std::size_t i = 0; i < models_.size(); ++i) {
        Model& m = models_[i];
        auto body = BodyOf(m.address);
        // The animator moves the body's own transform, so the stand places it.
        auto* stand = GameObject::Create(m.label);
        stand->transform()->SetPosition({i == 0 ? -0.8f : 0.9f, 0, 0});
        stand->transform()->SetRotation(Euler(0, 180, 0));
        // Without a body the animator stays empty: the model gets its label but no buttons, and
        // the other one still works.
        if (GameObject* go = body ? Instantiate(*body, stand->transform()) : nullptr) m.animator = go->GetComponent<Animator>();
        m.line = page.Label(m.label, 24, 30);
        const AnimatorController* c = m.animator ? m.animator->runtimeAnimatorController() : nullptr;
        std::vector<std::pair<std::string, std::function<void()>>> buttons;
        if (c && !c->layers.empty()) {
            for (const AnimatorState& s : c->layers[0].states) {
                m.states.push_back(s.name);
                // Captures the index and a copy of the name, since the button is pressed long
                // after this loop's variables are gone.
                buttons.emplace_back(s.name, [this, i, name = s.name] { Select(i, name); });
            }
        }
        if (!buttons.empty()) page.ButtonRow(buttons, 52, buttons.size() > 4 ? 18 : 22);
    }
    speedLabel_ = page.Label("", 24, 30);
    slider_ = page.Slider(0, 2, speed_);
    slider_->onValueChanged().Add([this](float v) { SetSpeed(v); });
    page.Button("Pause or go on orbiting", [this] { orbiting_ = !orbiting_; }, 48);
    // The slider already has this value; the call is for the animators and the label, which is
    // still empty.
    SetSpeed(speed_);
    PlaceCamera();
}

// Sets the parameters first and plays the state second, so that the controller does not leave the
// state on its next evaluation because of old parameter values. Only layer 0 is searched, the same
// one the buttons are made from, and an unknown state returns false before any parameter is
// touched.
bool AnimationPreview::Select(std::size_t index, const std::string& state) {
    if (index >= models_.size()) return false;
    Animator* a = models_[index].animator.Get();
    const AnimatorController* c = a ? a->runtimeAnimatorController() : nullptr;
    if (!c || c->layers.empty()) return false;
    const AnimatorLayer& layer = c->layers[0];
    bool known = false;
    for (const AnimatorState& s : layer.states) known = known || s.name == state;
    if (!known) return false;
    // The parameters that lead into the state are the ones that keep the controller there.
    for (const AnimatorTransition& t : layer.anyStateTransitions)
        if (t.destination == state)
            for (const auto& cond : t.conditions) Satisfy(*a, *c, cond);
    // Every transition into the state is applied in turn, so when two of them set the same
    // parameter, the later one wins.
    for (const AnimatorState& s : layer.states)
        for (const AnimatorTransition& t : s.transitions)
            if (t.destination == state)
                for (const auto& cond : t.conditions) Satisfy(*a, *c, cond);
    a->Play(state, 0, 0);
    return true;
}

void AnimationPreview::SetSpeed(float speed) {
    speed_ = speed;
    for (Model& m : models_)
        if (Animator* a = m.animator.Get()) a->SetSpeed(speed);
    // Stops the slider and this method from calling each other without end: a call that comes from
    // the slider finds the two values equal and does not write back.
    if (slider_ && std::abs(slider_->value() - speed) > 1e-4f) slider_->SetValue(speed);
    if (speedLabel_) speedLabel_->SetText(fmt::format("Speed {:.2f}x", speed));
}

void AnimationPreview::LateUpdate() {
    // Wraps the angle so that it does not grow and lose precision: 359.9 plus 0.32 becomes 0.22.
    // While paused the angle stands still, but the camera is still placed each frame.
    if (orbiting_) angle_ = std::fmod(angle_ + kOrbitDegreesPerSecond * Time::deltaTime(), 360.f);
    PlaceCamera();
    for (Model& m : models_) {
        Animator* a = m.animator.Get();
        if (!a || !m.line) continue;
        const AnimatorStateInfo info = a->GetCurrentAnimatorStateInfo(0);
        // The whole part of normalizedTime counts finished loops and is dropped: 2.25 in a state
        // 1.2 s long shows 0.30 of 1.20 s.
        m.line->SetText(fmt::format("{}: {}  ({:.2f} of {:.2f} s{})", m.label, info.name, std::fmod(info.normalizedTime, 1.f) * info.length,
                                    info.length, info.loop ? ", looping" : ""));
    }
}

// Puts the camera on a circle around the origin. The starting angle of 160 degrees gives x = 5.2 *
// sin 160 = 1.78 and z = 5.2 * cos 160 = -4.89.
void AnimationPreview::PlaceCamera() {
    Camera* cam = FindObjectOfType<Camera>();
    if (!cam) return;
    const float rad = angle_ * Mathf::Deg2Rad;
    cam->transform()->SetPosition({kOrbitRadius * std::sin(rad), 2.0f, kOrbitRadius * std::cos(rad)});
    // Aimed above the models, so that they stand below the page.
    cam->transform()->LookAt({0, 2.1f, 0});
}

}  // namespace Samples
