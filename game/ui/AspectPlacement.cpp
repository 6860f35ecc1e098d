/*
 * Each late update compares the screen's width with its height and moves the rectangle beside it
 * to one of two stored positions, writing only on a change.
 */
#include "tarn/game/ui/AspectPlacement.h"

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Time.h"
#include "tarn/engine/ui/RectTransform.h"

namespace Tarn {

void AspectPlacement::Apply(int width, int height) {
    auto* rect = GetComponent<Engine::RectTransform>();
    if (!rect || width <= 0 || height <= 0) return;
    // A square screen counts as landscape.
    const Engine::Vector2 want = width >= height ? landscapePosition : portraitPosition;
    if (rect->anchoredPosition() != want) rect->SetAnchoredPosition(want);
}

void AspectPlacement::LateUpdate() { Apply(Engine::Screen::width(), Engine::Screen::height()); }

}  // namespace Tarn
