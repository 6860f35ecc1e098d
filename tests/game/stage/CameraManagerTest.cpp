/*
 * Builds a small camera rig from a JSON template and checks which of two virtual cameras is in
 * charge. The manager ranks them through their priorities, and the brain takes up the higher one
 * when the runtime steps. Follow and look-at targets go to whichever camera is current at the time
 * of the call.
 */
#include <gtest/gtest.h>

#include "tarn/engine/content/Template.h"
#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/render/CameraBrain.h"
#include "tarn/engine/render/VirtualCamera.h"
#include "tarn/game/stage/CameraManager.h"
#include "tarn/game/stage/PlayerRegister.h"

using namespace Tarn;

TEST(CameraManager, TheChosenTypeOutranksTheOtherAndAloneTakesTheTarget) {
    Tarn::RegisterPlayerComponents();
    Engine::Runtime rt;
    std::string error;
    // The template ranks Result above Main, 9 against 7, so the 2 and 1 expected after Initialize
    // show that both priorities are overwritten.
    auto t = Engine::Template::Parse(nlohmann::json::parse(R"({"name": "Cameras",
        "components": [{"type": "CameraManager", "fields": {
            "MainCamera": "Camera", "mainVirtualCamera": "Main", "resultVirtualCamera": "Result"}}],
        "children": [
            {"name": "Camera", "components": [{"type": "Camera"}, {"type": "CameraBrain", "fields": {"defaultBlendStyle": 0}}]},
            {"name": "Main", "components": [{"type": "VirtualCamera", "fields": {"priority": 7}}]},
            {"name": "Result", "components": [{"type": "VirtualCamera", "fields": {"priority": 9}}]}]})"),
                                     "cameras", error);
    ASSERT_TRUE(t) << error;
    auto* manager = Engine::Instantiate<CameraManager>(*t);
    ASSERT_NE(manager, nullptr);
    Engine::VirtualCamera* main = manager->MainVirtualCamera();
    Engine::VirtualCamera* result = manager->ResultVirtualCamera();
    auto* brain = manager->MainCamera()->GetComponent<Engine::CameraBrain>();
    Engine::Transform* player = Engine::GameObject::Create("Player")->transform();
    Engine::Transform* other = Engine::GameObject::Create("Other")->transform();

    manager->Initialize();
    EXPECT_EQ(main->priority(), 2);
    EXPECT_EQ(result->priority(), 1);
    EXPECT_EQ(manager->CurrentCamera(), main);
    manager->SetTarget(player);
    // Priorities can be read right after a call, but the brain's active camera is checked only
    // once a frame has run.
    rt.Step(1 / 60.f);
    EXPECT_EQ(brain->activeVirtualCamera(), main);
    EXPECT_EQ(main->follow(), player);
    EXPECT_EQ(main->lookAt(), player);

    manager->SetCameraType(CameraType::Result);
    EXPECT_EQ(main->priority(), 1);
    EXPECT_EQ(result->priority(), 2);
    // A second object is needed here: with the same target, a stray write to Main would go
    // unnoticed.
    manager->SetTarget(other);
    EXPECT_EQ(result->follow(), other);
    EXPECT_EQ(result->lookAt(), other);
    EXPECT_EQ(main->follow(), player) << "only the current camera takes the target";
    rt.Step(1 / 60.f);
    EXPECT_EQ(brain->activeVirtualCamera(), result);

    // Null is a valid target and clears both follow and look-at on the current camera.
    manager->SetTarget(nullptr);
    EXPECT_EQ(result->follow(), nullptr);
    EXPECT_EQ(result->lookAt(), nullptr);
}
