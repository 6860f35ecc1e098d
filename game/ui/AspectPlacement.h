#pragma once
#include "tarn/engine/core/Component.h"
#include "tarn/engine/core/Math.h"

namespace Tarn {

// Moves a HUD rectangle between two places by the screen's shape: on a tall (portrait) screen the
// HUD stacks its rows, on a wide one it spreads them along the top edge.
class AspectPlacement : public Engine::Component {
public:
    template <class V>
    void VisitFields(V& v) {
        v("portraitPosition", portraitPosition);
        v("landscapePosition", landscapePosition);
    }

    // Places the rectangle for a screen of `width` × `height` pixels.
    void Apply(int width, int height);

protected:
    void LateUpdate() override;

private:
    Engine::Vector2 portraitPosition{0, 0};
    Engine::Vector2 landscapePosition{0, 0};
};

}  // namespace Tarn
