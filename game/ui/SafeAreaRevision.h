#pragma once
#include <cstdint>
#include <optional>

#include "tarn/engine/core/Component.h"
#include "tarn/engine/core/Time.h"
#include "tarn/engine/core/Math.h"

namespace Tarn {

enum class SafeAreaRevisionType : std::int32_t {
    Scale = 0,
    Anchor = 1,
};

// Fits a UI rectangle to the screen when it starts: a letterbox on screens narrower than the
// design size, room for notches, and the widest design size on screens wider than that. When the
// screen changes shape (a phone turned, a window resized) or its safe area moves, the rectangle
// goes back to the layout it started with and is fitted again, so no fit for the old shape stays.
class SafeAreaRevision : public Engine::Component {
public:
    SafeAreaRevisionType RevisionType() const { return revisionType; }
    void SetRevisionType(SafeAreaRevisionType type) { revisionType = type; }
    bool IsRevisionX() const { return isRevisionX; }
    void SetIsRevisionX(bool value) { isRevisionX = value; }
    bool IsFit() const { return isFit; }
    void SetIsFit(bool value) { isFit = value; }
    bool IsLetterBox() const { return isLetterBox; }
    void SetIsLetterBox(bool value) { isLetterBox = value; }

    template <class V>
    void VisitFields(V& v) {
        v("revisionType", revisionType);
        v("isRevisionX", isRevisionX);
        v("isFit", isFit);
        v("isLetterBox", isLetterBox);
    }

protected:
    void Start() override;
    void LateUpdate() override;

private:
    void Revise();

    // The rectangle as the scene laid it out, before any fit.
    struct Layout {
        Engine::Vector2 anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition;
        Engine::Vector3 scale;
    };
    std::optional<Layout> original;
    int revisedWidth = 0, revisedHeight = 0;
    Engine::Rect revisedSafeArea;

    SafeAreaRevisionType revisionType = SafeAreaRevisionType::Scale;
    bool isRevisionX = true;
    bool isFit = false;
    bool isLetterBox = true;
};

}  // namespace Tarn
