/*
 * Animates the characters of a Text through a callback that the text calls with a character's
 * index and the character count. Play rewinds the clock and installs the callback, Update advances
 * the clock, and the callback turns the shared time into a pose. It also stores the count, from
 * which Update works out when the last character is done and either wraps the clock or removes the
 * callback.
 */
#include "tarn/engine/ui/TextOffsetAnimation.h"

#include <algorithm>
#include <cmath>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Time.h"

namespace Engine::UI {

namespace {
// 0 -> 0, 1 -> 1 with an overshoot of about 10 % on the way.
float BackOut(float t) {
    const float s = 1.70158f;
    const float u = t - 1.f;
    return 1.f + u * u * ((s + 1.f) * u + s);
}
}  // namespace

float TextOffsetAnimation::TotalDuration(int count) const {
    // Three characters with delay 0.05 and duration 0.35 take 2 * 0.05 + 0.35 = 0.45 s. The floor
    // on duration keeps the result above zero, which fmod in Update needs.
    return std::max(0, count - 1) * std::max(characterDelay, 0.f) + std::max(duration, 1e-4f);
}

CharacterPose TextOffsetAnimation::PoseAt(float t, int index, int count) const {
    CharacterPose p;
    // Progress is left unclamped here so that the cases below can tell "not started" (<= 0) and
    // "finished" (>= 1) from running.
    const float local = (t - index * std::max(characterDelay, 0.f)) / std::max(duration, 1e-4f);
    const float k = std::clamp(local, 0.f, 1.f);
    switch (mode) {
        case Mode::Wave:
            // One hump per character while its turn lasts; flat before and after.
            p.offset.y = local > 0.f && local < 1.f ? amplitude * std::sin(k * 3.14159265f) : 0.f;
            break;
        case Mode::PopIn:
            p.scale = local <= 0.f ? 0.f : BackOut(k);
            p.offset.y = -amplitude * (1.f - k) * (local > 0.f ? 1.f : 0.f);
            p.alpha = k;
            break;
        case Mode::FadeIn:
            p.alpha = k;
            p.offset.y = -amplitude * 0.5f * (1.f - k);
            break;
    }
    (void)count;
    return p;
}

void TextOffsetAnimation::Attach() {
    Text* text = GetComponent<Text>();
    if (!text) return;
    // The text keeps this callback, so it holds a Ref and checks it instead of relying on a raw
    // pointer to this component.
    Ref<TextOffsetAnimation> self(this);
    text->SetCharacterModifier([self](int index, int count) {
        TextOffsetAnimation* a = self.Get();
        if (!a || !a->playing_) return CharacterPose{};
        a->lastCount_ = count;
        return a->PoseAt(a->time_, index, count);
    });
}

void TextOffsetAnimation::Play() {
    time_ = 0;
    playing_ = true;
    lastCount_ = 1;
    Attach();
}

void TextOffsetAnimation::Stop() {
    playing_ = false;
    if (Text* text = GetComponent<Text>()) text->SetCharacterModifier({});
}

void TextOffsetAnimation::OnEnable() {
    if (playOnEnable) Play();
}

void TextOffsetAnimation::OnDisable() { Stop(); }

void TextOffsetAnimation::Update() {
    if (!playing_) return;
    time_ += Time::deltaTime();
    // Drawn texts report their character count; before the first draw (or headless) the text's
    // code points stand in for it.
    int count = lastCount_;
    if (count <= 1) {
        if (Text* text = GetComponent<Text>()) {
            count = 0;
            // Counts bytes that do not continue a UTF-8 sequence and are not spaces.
            for (unsigned char c : text->text()) count += (c & 0xC0) != 0x80 && c != ' ';
        }
    }
    const float total = TotalDuration(count);
    if (time_ < total) return;
    // Keeping the remainder avoids a hitch: 0.47 s of a 0.45 s run continues at 0.02 s.
    if (loop) time_ = std::fmod(time_, total);
    else Stop();
}

}  // namespace Engine::UI
