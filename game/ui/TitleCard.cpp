#include "tarn/game/ui/TitleCard.h"

#include <algorithm>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Time.h"

namespace Tarn {

namespace {
// One title per run; a weak handle reads as null once the card (or its whole runtime) is gone.
bool g_loaded = false;
Engine::Ref<TitleCard> g_card;
}  // namespace

void TitleCard::LoadingDone() { g_loaded = true; }
bool TitleCard::IsShowing() { return g_card.Get() != nullptr; }

void TitleCard::Awake() {
    // The first scene is entered once more when the start-up services are ready: the title
    // already showing stays, and the copy that scene brings goes.
    if (g_card.Get() && g_card.Get() != this) {
        Engine::Destroy(gameObject());
        return;
    }
    g_card = this;
    g_loaded = false;
    shownAt = Engine::Time::timeAsDouble();
    for (auto* g : GetComponentsInChildren<Engine::UI::Graphic>(true)) parts.push_back({g, g->color().a});
    // The scene it belongs to is left for the main game while the title still shows.
    if (!transform()->parent()) Engine::DontDestroyOnLoad(gameObject());
}

void TitleCard::OnDestroy() {
    if (g_card.Get() == this) g_card = nullptr;
}

void TitleCard::SetOpacity(float value) {
    opacity = value;
    for (Part& p : parts)
        if (Engine::UI::Graphic* g = p.graphic.Get()) {
            Engine::Color c = g->color();
            c.a = p.alpha * value;
            g->SetColor(c);
        }
}

void TitleCard::Update() {
    if (g_card.Get() != this) return;
    const double now = Engine::Time::timeAsDouble();
    if (fadeFrom < 0) {
        if (!g_loaded || now - shownAt < minSeconds) return;
        fadeFrom = now;
    }
    const float t = fadeSeconds > 0 ? static_cast<float>((now - fadeFrom) / fadeSeconds) : 1.f;
    SetOpacity(1.f - std::clamp(t, 0.f, 1.f));
    if (t >= 1.f) Engine::Destroy(gameObject());
}

}  // namespace Tarn
