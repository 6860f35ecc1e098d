#pragma once
#include "tarn/engine/core/Component.h"
#include "tarn/engine/core/Transform.h"
#include "tarn/engine/ui/Text.h"

namespace Samples {

// Teaches: nothing of its own; it is the way in. Every sample with a line of what it shows; a
// button opens the sample's scene (the render and UI demos have runtimes of their own, so the
// menu names their command instead).
class SampleMenu final : public Engine::Component {
public:
    template <class V>
    void VisitFields(V&) {}
    // The line under the list: which command opens a demo that is not a scene.
    const std::string& hint() const { return hint_; }

protected:
    void Start() override;

private:
    std::string hint_;
    Engine::Ref<Engine::UI::Text> hintLabel_;
};

}  // namespace Samples
