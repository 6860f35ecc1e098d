/*
 * Runs the screen after a cleared stage: Show stores the next step, builds an entry per delivered
 * item and starts the celebration, and Next hides the screen before running that step. Show and
 * Celebrate share shownCounts, pairs of a display model and its total; a per-frame subscription
 * raises each model, and the entry made from it follows. The click, pulse and celebration
 * subscriptions are each disposed before being replaced and again in Hide, so Show can be called
 * over a screen that is already up.
 */
#include "tarn/game/ui/ResultUI.h"

#include <algorithm>
#include <cmath>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Time.h"
#include "tarn/engine/rx/FrameClock.h"
#include "tarn/engine/ui/Image.h"
#include "tarn/engine/ui/RectTransform.h"
#include "tarn/engine/core/Log.h"
#include "tarn/game/stage/ScalePulse.h"
#include "tarn/game/ui/BasePopup.h"
#include "tarn/game/ui/PlayerItemListItem.h"
#include "tarn/game/ui/UiChildren.h"

namespace Tarn {

std::string ResultUI::Title(std::int32_t stageID) { return "Stage " + std::to_string(stageID) + " clear!"; }

void ResultUI::Show(std::int32_t stageID, const std::vector<std::shared_ptr<ItemModel>>& delivered,
                    std::function<void()> next) {
    onNext = std::move(next);
    gameObject()->SetActive(true);
    if (auto* text = titleText.Get()) text->SetText(Title(stageID));
    // The counts roll up from 0 to what was delivered.
    shownCounts.clear();
    if (Engine::Transform* root = itemRoot.Get()) {
        DestroyChildren(root);
        for (const auto& item : delivered) {
            if (!item || !itemTemplate) continue;
            // A separate model starting at 0 drives the entry, so the roll-up never writes to the
            // delivered item itself.
            auto shown = std::make_shared<ItemModel>(item->Type(), 0, item->Max());
            shownCounts.push_back({shown, item->Quantity()});
            if (auto* entry = Engine::Instantiate<PlayerItemListItem>(*itemTemplate, root)) entry->Initialize(shown);
        }
    }
    // Has to come after the loop, because Celebrate copies shownCounts as it stands.
    Celebrate(stageID);
    // Drops the subscription of an earlier Show, so that one tap does not call Next twice.
    clicks.Dispose();
    if (auto* button = nextButton.Get()) {
        clicks = BasePopup::ThrottledClicks(button).Subscribe([this] { Next(); });
        AddDisposable(clicks);
    } else {
        Engine::Log::Error("ResultUI: no Next button is set; the result screen cannot be left");
    }
    pulse.Dispose();
    if (Engine::Transform* p = panel.Get()) pulse = ScalePulse::Play(p, {1, 1, 1}, 1.12f, 0.4f);
}

void ResultUI::Hide() {
    clicks.Dispose();
    pulse.Dispose();
    celebration.Dispose();
    if (Engine::RectTransform* c = confettiRoot.Get()) DestroyChildren(c->transform());
    shownCounts.clear();
    onNext = nullptr;
    gameObject()->SetActive(false);
}

void ResultUI::Celebrate(std::int32_t stageID) {
    celebration.Dispose();
    auto* self = GetComponent<Engine::RectTransform>();
    if (!self) return;
    // Confetti over everything on the screen, from a point above the panel.
    if (!confettiRoot) {
        Engine::RectTransform* r = Engine::RectTransform::Create("Confetti", self);
        r->SetLayoutValues({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0});
        confettiRoot = r;
    }
    Engine::RectTransform* root = confettiRoot.Get();
    // Moved to the end on each celebration, so siblings added since the last one do not cover the
    // confetti.
    root->transform()->SetAsLastSibling();
    DestroyChildren(root->transform());
    const Engine::Color colours[] = {{0.96f, 0.33f, 0.35f, 1}, {0.98f, 0.75f, 0.18f, 1}, {0.3f, 0.75f, 0.4f, 1},
                                     {0.28f, 0.58f, 0.95f, 1}, {0.75f, 0.45f, 0.9f, 1}};
    // Seeded from the stage number alone, so a stage gets the same burst each time. Unsigned
    // arithmetic wraps by definition, and the top 24 bits divided by 2^24 give a value from 0 up
    // to but not including 1.
    std::uint32_t seed = 0x9e3779b9u ^ static_cast<std::uint32_t>(stageID) * 2654435761u;
    auto random = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    struct Piece {
        Engine::Ref<Engine::RectTransform> rect;
        Engine::Vector2 velocity;
        float spin;
    };
    auto pieces = std::make_shared<std::vector<Piece>>();
    for (int i = 0; i < ConfettiCount; ++i) {
        Engine::RectTransform* piece = Engine::RectTransform::Create("Piece", root);
        piece->SetLayoutValues({0.5f, 0.72f}, {0.5f, 0.72f}, {0.5f, 0.5f}, {14 + 10 * random(), 22 + 12 * random()});
        auto* image = piece->gameObject()->AddComponent<Engine::UI::Image>();
        image->SetColor(colours[i % 5]);
        // Pieces can fall across the Next button, so they must not catch its taps.
        image->SetRaycastTarget(false);
        // Angles run from 20 to 160 degrees, so each piece starts upward, to the left or right, at
        // a speed from 700 to 1600.
        const float angle = glm::radians(20.f + 140.f * random());
        const float speed = 700 + 900 * random();
        pieces->push_back({piece, {std::cos(angle) * speed, std::sin(angle) * speed}, (random() - 0.5f) * 900});
    }
    // The title swells in; the counts roll up; the confetti falls and fades.
    Engine::Transform* title = titleText ? titleText->transform() : nullptr;
    Engine::Ref<Engine::Transform> titleRef(title);
    if (title) title->SetLocalScale({0.2f, 0.2f, 1});
    auto elapsed = std::make_shared<float>(0.f);
    // The subscription holds its own copy of the pairs, so clearing shownCounts does not disturb a
    // running frame.
    auto counts = shownCounts;
    celebration = Engine::Rx::EveryUpdate().Subscribe([pieces, elapsed, titleRef, counts] {
        const float dt = Engine::Time::unscaledDeltaTime();
        *elapsed += dt;
        const float t = *elapsed;
        if (Engine::Transform* tr = titleRef.Get()) {
            const float k = std::min(1.f, t / TitleSeconds);
            // Out past full size and back, easing out.
            const float c = 1.70158f, u = k - 1;
            // Starts at 0.2, matching the scale set above. Halfway, u is -0.5 and s is about 1.07,
            // past full size; from k = 1 on it is exactly 1.
            const float s = k >= 1 ? 1.f : 0.2f + 0.8f * (1 + (c + 1) * u * u * u + c * u * u);
            tr->SetLocalScale({s, s, 1});
        }
        const float roll = std::min(1.f, t / RollSeconds);
        for (const auto& [model, total] : counts) {
            // Fast at first, then slowing: at 0.4 s roll is 0.5 and eased is 0.75, so a total of
            // 20 shows 15.
            const float eased = 1 - (1 - roll) * (1 - roll);
            model->SetQuantity(static_cast<std::int32_t>(std::round(eased * static_cast<float>(total))));
        }
        for (Piece& p : *pieces) {
            Engine::RectTransform* r = p.rect.Get();
            if (!r) continue;
            if (t >= ConfettiSeconds) {
                Engine::Destroy(r->gameObject());
                continue;
            }
            p.velocity.y -= 1600 * dt;
            // Raising to the power dt makes the drag independent of frame rate: 0.35 of the speed
            // is left after one second, however many frames it took.
            p.velocity *= std::pow(0.35f, dt);
            const Engine::Vector3 at = r->localPosition();
            r->SetLocalPosition({at.x + p.velocity.x * dt, at.y + p.velocity.y * dt, 0});
            r->transform()->SetLocalRotation(r->transform()->localRotation() * Engine::Euler(0, 0, p.spin * dt));
            if (auto* image = r->GetComponent<Engine::UI::Image>()) {
                Engine::Color c = image->color();
                // Opaque until 1.68 s, then fading over the last 0.72 s; at 2.04 s alpha is 0.5.
                c.a = t < ConfettiSeconds * 0.7f ? 1.f : 1 - (t - ConfettiSeconds * 0.7f) / (ConfettiSeconds * 0.3f);
                image->SetColor(c);
            }
        }
    });
    AddDisposable(celebration);
}

void ResultUI::Next() {
    if (!IsShown()) return;
    // Taken out before Hide, which clears onNext. The step runs last, so it may call Show again
    // without Hide undoing it.
    auto next = std::move(onNext);
    Hide();
    if (next) next();
}

}  // namespace Tarn
