#pragma once
#include "tarn/engine/core/Component.h"

namespace Engine::UI {

// Clips the graphics below it to its rectangle (drawing and pointer hits), as a scroll view's
// viewport needs. The rectangle is taken square on to the screen.
class RectMask2D final : public Component {
public:
    RectMask2D() = default;
    template <class V>
    void VisitFields(V&) {}
};

}  // namespace Engine::UI
