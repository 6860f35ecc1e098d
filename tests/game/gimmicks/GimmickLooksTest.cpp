#include <gtest/gtest.h>

#include <string>

#include "tarn/engine/content/Assets.h"
#include "tarn/engine/content/Content.h"
#include "tarn/engine/content/Template.h"
#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/render/Renderer.h"
#include "tarn/game/gimmicks/DispChangeContoller.h"
#include "tarn/game/gimmicks/GimmickRegister.h"
#include "tarn/game/stage/PlayerRegister.h"

using namespace Tarn;

namespace {

// Triangles of the meshes an object shows now.
int ShownTriangles(Engine::GameObject* root) {
    int n = 0;
    for (auto* r : root->GetComponentsInChildren<Engine::MeshRenderer>())
        if (r->drawMesh()) n += r->drawMesh()->triangleCount();
    return n;
}

// A stage holds the goal, a handful of gimmicks and their import points within well under 60k
// triangles; the items on the piles take most of that, so each installation stays small.
TEST(GimmickLooks, EveryLookStaysWithinItsTriangleBudget) {
    Engine::Runtime rt;
    Engine::Content::Install(rt, TARN_SOURCE_DIR "/content");
    RegisterPlayerComponents();
    RegisterGimmickComponents();
    struct Case {
        const char* address;
        int budget;
    };
    for (Case c : {Case{"Templates/Import/ItemImport", 500}, Case{"Templates/Gimmicks/Goal", 3000},
                   Case{"Templates/Gimmicks/Money", 2500}}) {
        auto t = Engine::Assets::Load<Engine::Template>(c.address);
        ASSERT_NE(t, nullptr) << c.address;
        Engine::GameObject* go = Engine::Instantiate(t, nullptr);
        ASSERT_NE(go, nullptr) << c.address;
        EXPECT_GT(ShownTriangles(go), 0) << c.address;
        EXPECT_LE(ShownTriangles(go), c.budget) << c.address;
        // Each level's look of a gimmick that changes with its level.
        if (auto* disp = go->GetComponent<DispChangeContoller>()) {
            for (const MainSetting& look : disp->Settings()) {
                disp->Change(look.Id);
                EXPECT_LE(ShownTriangles(go), c.budget) << c.address << " level " << look.Id;
                for (const RendererSetting& r : look.Renderers) {
                    ASSERT_NE(r.Renderer.Get(), nullptr) << c.address << " level " << look.Id;
                    EXPECT_NE(r.Material, nullptr) << c.address << " level " << look.Id;
                }
            }
        }
    }
}

}  // namespace
