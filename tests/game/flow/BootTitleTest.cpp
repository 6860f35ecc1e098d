// Start-up: the title card fills the first frame at every size, stays at least a second (longer
// while the game still loads) and fades into the game without a wash of a blank scene between.
#include <gtest/gtest.h>

#include <set>

#include "tarn/engine/render/RenderSystem.h"
#include "tarn/game/ui/TitleCard.h"
#include "GameRun.h"

using namespace Tarn;

namespace {

// How many colours a frame shows (every 8th pixel, 4 bits a channel): a blank wash of sky or
// haze shows a handful, the title or the game many. And whether the four corners differ from the
// dark colour of an empty screen.
struct FrameLook {
    int colours = 0;
    bool cornersDrawn = false;
};

FrameLook Look(GameRun& run) {
    const Engine::Image img = run.rt->Service<Engine::RenderSystem>().ReadPixels();
    FrameLook look;
    std::set<int> seen;
    for (int y = 0; y < img.height; y += 8)
        for (int x = 0; x < img.width; x += 8) {
            const Engine::Color32 c = img.At(x, y);
            seen.insert(((c.r >> 4) << 8) | ((c.g >> 4) << 4) | (c.b >> 4));
        }
    look.colours = static_cast<int>(seen.size());
    look.cornersDrawn = true;
    for (const auto& [x, y] : {std::pair{2, 2}, std::pair{img.width - 3, 2}, std::pair{2, img.height - 3},
                               std::pair{img.width - 3, img.height - 3}}) {
        const Engine::Color32 c = img.At(x, y);
        if (c.r < 40 && c.g < 40 && c.b < 40) look.cornersDrawn = false;
    }
    return look;
}

}  // namespace

TEST(BootTitleTest, TheTitleFillsTheFirstFrameStaysASecondAndFadesIntoTheGame) {
    for (const GameRun::Screen& shape : {GameRun::Screen{720, 1280}, GameRun::Screen{1080, 2340, 96, 60}, GameRun::Screen{1280, 720}}) {
        SCOPED_TRACE(shape.Name());
        GameRun run(shape, 0, "boot-title" + shape.Name());
        if (!run.surface) GTEST_SKIP() << run.skipReason;
        ASSERT_TRUE(run.Boot());
        run.Step();
        EXPECT_TRUE(TitleCard::IsShowing());
        const FrameLook first = Look(run);
        EXPECT_TRUE(first.cornersDrawn) << "the first frame leaves part of the screen empty";

        auto* card = Engine::FindObjectOfType<TitleCard>();
        ASSERT_TRUE(card);
        int opaqueFrames = 1, frames = 1;
        int fewest = first.colours;
        for (; frames < 240 && TitleCard::IsShowing(); ++frames) {
            run.Step();
            if (Engine::FindObjectOfType<TitleCard>() && Engine::FindObjectOfType<TitleCard>()->Opacity() >= 1.f) ++opaqueFrames;
            const FrameLook look = Look(run);
            fewest = std::min(fewest, look.colours);
            EXPECT_TRUE(look.cornersDrawn) << "frame " << frames << " leaves part of the screen empty";
        }
        EXPECT_FALSE(TitleCard::IsShowing()) << "the title never went";
        EXPECT_GE(opaqueFrames, 60) << "the title showed less than a second";
        EXPECT_LE(frames, 60 + 60) << "the title outstays the loading by far";
        EXPECT_GE(fewest, 24) << "a frame shows a blank wash";
        // Behind it the game was already playing.
        auto* scene = Engine::FindObjectOfType<MainGameScene>();
        ASSERT_TRUE(scene);
        EXPECT_EQ(scene->State(), MainGameScene::GameState::Main);
    }
}
