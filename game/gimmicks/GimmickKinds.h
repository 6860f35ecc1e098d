#pragma once
#include <string>

#include "tarn/engine/content/ComponentRegistry.h"
#include "tarn/game/data/GimmickKind.h"
#include "tarn/game/gimmicks/GimmickType.h"

namespace Tarn {

// A kind whose controller `Controller` is registered under `controllerName`, with `more` (if any)
// registering the components only this kind uses. The one registration of a new gimmick:
//   GimmickKinds::Add(GimmickKindOf<GimmickFountainController>(GimmickType::Fountain, "Fountain",
//                                                               "GimmickFountainController", {...}));
template <class Controller>
GimmickKind GimmickKindOf(GimmickType type, std::string name, std::string controllerName, GimmickKind traits = {},
                          std::function<void()> more = {}) {
    traits.type = static_cast<std::int32_t>(type);
    traits.name = std::move(name);
    traits.registerComponents = [controllerName = std::move(controllerName), more = std::move(more)] {
        Engine::ComponentRegistry::Instance().Register<Controller>(controllerName);
        if (more) more();
    };
    return traits;
}

}  // namespace Tarn
