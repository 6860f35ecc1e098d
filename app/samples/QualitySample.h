#pragma once
#include "tarn/engine/core/Component.h"
#include "tarn/engine/ui/Text.h"

namespace Samples {

// Teaches: QV::DevicePerformanceChecker and Engine::QualitySettings. The checker measures the
// device once per build (`tarn --quality auto`, the default in a window) and picks a tier; every
// part that costs drawing time reads the tier's settings. The page shows the measured figure,
// the tier in force and what each tier sets.
class QualitySample final : public Engine::Component {
public:
    template <class V>
    void VisitFields(V&) {}
    std::string summary() const { return summary_ ? summary_->text() : std::string(); }

protected:
    void Start() override;

private:
    Engine::Ref<Engine::UI::Text> summary_;
};

}  // namespace Samples
