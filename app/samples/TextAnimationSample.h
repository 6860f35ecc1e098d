#pragma once
#include "tarn/engine/core/Component.h"
#include "tarn/engine/ui/TextOffsetAnimation.h"

namespace Samples {

// Teaches: Engine::UI::TextOffsetAnimation, the per-character animation a Text takes for counters
// and banners: a "+25" that pops in digit by digit, a "STAGE CLEAR" banner whose letters fall
// into place and a line that waves. Each is a Text with the component beside it; the buttons
// replay them.
class TextAnimationSample final : public Engine::Component {
public:
    template <class V>
    void VisitFields(V&) {}
    Engine::UI::TextOffsetAnimation* counter() const { return counter_.Get(); }
    Engine::UI::TextOffsetAnimation* banner() const { return banner_.Get(); }
    Engine::UI::TextOffsetAnimation* wave() const { return wave_.Get(); }
    void ReplayAll();

protected:
    void Start() override;

private:
    Engine::Ref<Engine::UI::TextOffsetAnimation> counter_, banner_, wave_;
};

}  // namespace Samples
