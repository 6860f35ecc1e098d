/*
 * Fits its RectTransform to the screen's shape and safe area. Start records the authored layout
 * and calls Revise; LateUpdate compares the screen with the values Revise last stored and, on a
 * change, puts the authored layout back before revising again.
 */
#include "tarn/game/ui/SafeAreaRevision.h"

#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Time.h"
#include "tarn/engine/ui/RectTransform.h"
#include "tarn/game/data/GameModel.h"

namespace Tarn {

void SafeAreaRevision::Start() {
    auto* rect = GetComponent<Engine::RectTransform>();
    if (!rect) {
        Engine::Log::ErrorF("SafeAreaRevision on {} needs a RectTransform", gameObject()->Name());
        return;
    }
    // Stays empty when there is no RectTransform, which makes LateUpdate do nothing.
    original = Layout{rect->anchorMin(), rect->anchorMax(), rect->pivot(), rect->sizeDelta(), rect->anchoredPosition(),
                      rect->localScale()};
    Revise();
}

void SafeAreaRevision::LateUpdate() {
    if (!original) return;
    if (Engine::Screen::width() == revisedWidth && Engine::Screen::height() == revisedHeight &&
        Engine::Screen::safeArea() == revisedSafeArea)
        return;
    auto* rect = GetComponent<Engine::RectTransform>();
    if (!rect) return;
    // Each case in Revise sets only some of these values. Without the reset, a scale from the safe
    // area case would linger after a change to the letterbox case.
    rect->SetAnchors(original->anchorMin, original->anchorMax);
    rect->SetPivot(original->pivot);
    rect->SetSizeDelta(original->sizeDelta);
    rect->SetAnchoredPosition(original->anchoredPosition);
    rect->SetLocalScale(original->scale);
    Revise();
}

void SafeAreaRevision::Revise() {
    auto* rect = GetComponent<Engine::RectTransform>();
    if (!rect) return;
    // Stored before the size check, so an empty screen is not revised again until something
    // changes.
    revisedWidth = Engine::Screen::width();
    revisedHeight = Engine::Screen::height();
    revisedSafeArea = Engine::Screen::safeArea();
    const float width = static_cast<float>(revisedWidth);
    const float height = static_cast<float>(revisedHeight);
    if (width <= 0 || height <= 0) return;
    const float designHeight = GameModel::IdealScreenSize.y;
    const float aspect = width / height;
    const Engine::Rect safe = Engine::Screen::safeArea();

    // Narrower than the ideal shape: a centred band of full width and design height, with the safe
    // area left out.
    if (aspect < GameModel::IdealAspectRate() && isLetterBox) {
        rect->SetAnchors({0, 0.5f}, {1, 0.5f});
        rect->SetPivot({0.5f, 0.5f});
        rect->SetAnchoredPosition({0, 0});
        rect->SetSizeDelta({0, designHeight});
        return;
    }

    if (isRevisionX && (safe.width != width || safe.height != height)) {
        // On a 1000 by 2000 screen with safe y 100 and height 1800, the vertical anchors become
        // 0.05 and 0.95.
        if (revisionType == SafeAreaRevisionType::Anchor) {
            // The screen is the whole display here; there is no separate native display size.
            rect->SetAnchors({safe.x / width, safe.y / height},
                             {(safe.x + safe.width) / width, (safe.y + safe.height) / height});
        } else {
            const float s = safe.height / height;
            if (s > 0) {
                if (isFit) {
                    rect->SetAnchors({0.5f, 1}, {0.5f, 1});
                    // Dividing by s cancels the scale set below, so the scaled height comes back
                    // to designHeight.
                    rect->SetSizeDelta({designHeight / height * width / s, designHeight / s});
                } else {
                    // With full safe height and 0.9 of the width, s is 1 and m is 0.05, so the
                    // rect spans the middle 0.9.
                    const float m = (s - safe.width / width) * 0.5f;
                    rect->SetAnchors({m, 0}, {1 - m, 1});
                }
                rect->SetPivot({0.5f, 1});
                rect->SetLocalScale({s, s, s});
            }
        }
    }

    // Runs last, so on a very wide screen the fixed maximum size replaces the anchors, pivot and
    // size chosen above.
    if (aspect > GameModel::MaxAspectRate()) {
        rect->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        rect->SetPivot({0.5f, 0.5f});
        rect->SetAnchoredPosition({0, 0});
        rect->SetSizeDelta(GameModel::MaxScreenSize);
    }
}

}  // namespace Tarn
