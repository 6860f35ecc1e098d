#pragma once
#include "tarn/engine/core/Component.h"
#include "tarn/engine/core/Object.h"
#include "tarn/engine/ui/RectTransform.h"

namespace Tarn {

// Keeps a UI rectangle clear of the banner strip: its bottom edge is raised to the strip's top
// whenever the strip reaches into it (the strip belongs to another canvas, so the two cannot
// share a layout).
class BannerStripInset : public Engine::Component {
public:
    template <class V>
    void VisitFields(V& v) {
        v("bannerStrip", bannerStrip);
    }

    void SetBannerStrip(Engine::RectTransform* strip) { bannerStrip = strip; }
    // Places the rectangle now (LateUpdate does it every frame, before the UI's layout).
    void Apply();

protected:
    void LateUpdate() override { Apply(); }

private:
    Engine::Ref<Engine::RectTransform> bannerStrip;
};

}  // namespace Tarn
