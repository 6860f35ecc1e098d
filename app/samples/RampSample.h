#pragma once
#include <memory>
#include <vector>

#include "tarn/engine/core/Component.h"
#include "tarn/engine/render/Texture2D.h"

namespace Samples {

// Teaches: using what tarn-ramp makes. The ramps of content/ramps (each a JSON list of colour
// stops and the PNG the tool wrote from it) are loaded by address like any texture, shown as
// strips, and used as the main texture of two materials.
class RampSample final : public Engine::Component {
public:
    template <class V>
    void VisitFields(V&) {}

    const std::vector<std::shared_ptr<Engine::Texture2D>>& ramps() const { return ramps_; }
    const std::vector<Engine::Ref<Engine::GameObject>>& shapes() const { return shapes_; }

protected:
    void Start() override;
    void Update() override;

private:
    std::vector<std::shared_ptr<Engine::Texture2D>> ramps_;
    std::vector<Engine::Ref<Engine::GameObject>> shapes_;
};

}  // namespace Samples
