// The ring drawn around an import point is where standing pays: inside its outer edge the point
// takes the player's items, a step outside it nothing happens.
#include <gtest/gtest.h>

#include <cmath>

#include "tarn/game/gimmicks/GimmickControllerBase.h"
#include "tarn/game/level/StageController.h"
#include "tarn/game/stage/ImportFillRing.h"
#include "tarn/game/stage/ItemImportController.h"
#include "tarn/game/stage/PlayerController.h"
#include "GameRun.h"

using namespace Tarn;

TEST(PayRingTest, TheDrawnRingMatchesTheAreaThatPays) {
    GameRun run({720, 1280}, 0, "pay-ring", false);
    ASSERT_TRUE(run.Boot());
    MainGameScene* scene = run.UntilPlaying();
    ASSERT_TRUE(scene);
    ItemImportController* point = nullptr;
    for (GimmickControllerBase* g : scene->Stage()->Gimmicks())
        if (g->ItemImport() && g->ItemImport()->gameObject()->activeInHierarchy() && g->ItemImport()->Model()) {
            point = g->ItemImport();
            break;
        }
    ASSERT_TRUE(point) << "stage 1 has an open import point";
    auto* ring = point->gameObject()->GetComponentInChildren<ImportFillRing>();
    ASSERT_TRUE(ring);
    // OuterRadius is in the ring's own units; the world scale turns it into the distance the hero
    // is placed at. A radius of 2 under a scale of 0.5 is drawn as 1.
    const float drawn = ring->OuterRadius() * ring->transform()->lossyScale().x;
    // With a radius near zero the three test distances would fall together on the centre and prove
    // nothing.
    ASSERT_GT(drawn, 0.3f);

    PlayerController* hero = scene->Player();
    const Engine::Vector3 centre = point->transform()->position();
    auto paysAt = [&](float r, float angle) {
        const Engine::Vector3 at = centre + Engine::Vector3(std::cos(angle) * r, 0, std::sin(angle) * r);
        // Far away first, so the point sees the hero arrive.
        hero->transform()->SetPosition(centre + Engine::Vector3(30, 0, 30));
        run.Step(3);
        // Moves the hero in the ground plane and keeps its own height, since the point may lie at
        // another one.
        hero->transform()->SetPosition({at.x, hero->transform()->position().y, at.z});
        run.Step(3);
        return point->Model()->IsInPlayer();
    };
    // Radians, roughly 0, 45, 90, 135 and 225 degrees, so straight and diagonal directions are
    // both tried. For a drawn radius of 1 the hero stands at 0.5, 0.92 and 1.15.
    for (float angle : {0.f, 0.785f, 1.571f, 2.356f, 3.927f}) {
        SCOPED_TRACE(angle);
        EXPECT_TRUE(paysAt(drawn * 0.5f, angle)) << "well inside the ring";
        EXPECT_TRUE(paysAt(drawn * 0.92f, angle)) << "on the ring's edge (drawn radius " << drawn << ")";
        EXPECT_FALSE(paysAt(drawn * 1.15f, angle)) << "a step outside the ring";
    }
}
