// Triangle budgets of the shipped player, companion and items: piles hold hundreds of items and a
// whole stage must stay well under 60k triangles on the software renderer.
#include <gtest/gtest.h>

#include "tarn/engine/content/Assets.h"
#include "tarn/engine/content/Content.h"
#include "tarn/engine/content/Template.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/render/Renderer.h"
#include "tarn/game/stage/PlayerRegister.h"

TEST(PlayerLooks, TemplatesStayWithinTheirTriangleBudgets) {
    Tarn::RegisterPlayerComponents();
    Engine::Runtime rt;
    Engine::Content::Install(rt, TARN_SOURCE_DIR "/content");
    struct Case {
        const char* address;
        int maxTriangles;
    };
    const Case cases[] = {
        {"Templates/Items/Bill", 24},
        {"Templates/Items/GoldBar", 24},
        {"Templates/Player/Player", 2500},
        {"Templates/Player/Companion", 1500},
    };
    for (const Case& c : cases) {
        auto t = Engine::Assets::Load<Engine::Template>(c.address);
        ASSERT_TRUE(t) << c.address;
        Engine::GameObject* go = Engine::Instantiate(*t);
        ASSERT_NE(go, nullptr) << c.address;
        int triangles = 0;
        for (auto* r : go->GetComponentsInChildren<Engine::MeshRenderer>(true)) {
            ASSERT_NE(r->mesh(), nullptr) << c.address << ": " << r->gameObject()->Name();
            triangles += r->mesh()->triangleCount();
        }
        EXPECT_GT(triangles, 0) << c.address;
        EXPECT_LE(triangles, c.maxTriangles) << c.address;
    }
}
