#pragma once
#include <cstdint>

namespace Tarn {

// Data handed to a scene when it is entered. No scene of the game reads these fields.
class BaseSceneData {
public:
    virtual ~BaseSceneData() = default;
    float averageClearTime = 0.f;
    std::int32_t clearStageCount = 0;
};

class GameSceneData : public BaseSceneData {};

}  // namespace Tarn
