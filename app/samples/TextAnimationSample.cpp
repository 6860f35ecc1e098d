/*
 * Shows three texts, each with its own animation component, and a button that plays them again.
 * Start builds the page from top to bottom, and Animate attaches, configures and starts each
 * component. The sample keeps references to the components so that ReplayAll can restart the same
 * ones instead of adding more.
 */
#include "tarn/app/samples/TextAnimationSample.h"

#include "tarn/app/samples/SampleKit.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/render/Camera.h"
#include "tarn/engine/ui/Text.h"

namespace Samples {

using Engine::UI::TextOffsetAnimation;

namespace {
// The settings are written before Play, so the first run already uses them.
TextOffsetAnimation* Animate(Engine::UI::Text* text, TextOffsetAnimation::Mode mode, float delay, float duration, bool loop) {
    text->SetAlignment(Engine::UI::TextAnchor::MiddleCenter);
    auto* a = text->gameObject()->AddComponent<TextOffsetAnimation>();
    a->mode = mode;
    a->characterDelay = delay;
    a->duration = duration;
    a->loop = loop;
    a->Play();
    return a;
}
}  // namespace

void TextAnimationSample::Start() {
    SamplePage page("Text animation", "TextOffsetAnimation moves, scales and fades the characters of a Text one "
                                      "after another; layout stays as it is.",
                    Engine::FindObjectOfType<Engine::Camera>());
    page.Label("Pop-in, for a counter", 22, 30)->SetColor(SamplePage::Muted);
    Engine::UI::Text* plus = page.Label("+25", 96, 130);
    plus->SetColor({0.95f, 0.62f, 0.1f, 1});
    counter_ = Animate(plus, TextOffsetAnimation::Mode::PopIn, 0.08f, 0.35f, false);
    page.Label("Fade-in, for a result banner", 22, 30)->SetColor(SamplePage::Muted);
    Engine::UI::Text* clear = page.Label("STAGE CLEAR!", 64, 110);
    clear->SetColor({0.2f, 0.45f, 0.9f, 1});
    banner_ = Animate(clear, TextOffsetAnimation::Mode::FadeIn, 0.06f, 0.4f, false);
    // Animate takes no amplitude, so it is set on the returned component; the other two keep the
    // component's default.
    banner_->amplitude = 60;
    page.Label("Wave, looping", 22, 30)->SetColor(SamplePage::Muted);
    wave_ = Animate(page.Label("Waves run through the line", 36, 90), TextOffsetAnimation::Mode::Wave, 0.05f, 0.5f, true);
    page.Button("Replay", [this] { ReplayAll(); });
}

void TextAnimationSample::ReplayAll() {
    // A reference whose component is gone yields null and is skipped.
    for (TextOffsetAnimation* a : {counter_.Get(), banner_.Get(), wave_.Get()})
        if (a) a->Play();
}

}  // namespace Samples
