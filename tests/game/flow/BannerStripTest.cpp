// The banner strip at the bottom of the game: a phone banner's height, backed only while a banner
// shows, so that until an advert arrives the world is drawn there.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tarn/engine/ui/Image.h"
#include "tarn/game/services/AdNetworkManager.h"
#include "tarn/game/ui/HudArea.h"
#include "GameRun.h"

using namespace Tarn;

TEST(BannerStripTest, TheWorldShowsThroughTheStripUntilABannerIsShown) {
    for (const char* mode : {"NoFill", "Fill"}) {
        SCOPED_TRACE(mode);
        ::setenv("TARN_AD_NETWORK_MODE", mode, 1);
        GameRun run({720, 1280, 0, 0}, 0, std::string("banner-") + mode, false);
        ASSERT_TRUE(run.Boot());
        ASSERT_TRUE(run.UntilPlaying());
        run.Step(180);
        ::unsetenv("TARN_AD_NETWORK_MODE");
        Engine::Transform* strip = run.rt->Find("BannerAreaCanvas")->transform()->Find("BannerArea");
        ASSERT_TRUE(strip);
        const bool banner = AdNetworkManager::Instance()->IsBannerShown();
        EXPECT_EQ(banner, std::string(mode) == "Fill");
        EXPECT_EQ(strip->GetComponent<Engine::UI::Image>()->enabled(), banner) << "the strip's backing";
        // Either way the strip stays kept free of the game (50 dp on a 360 dp wide phone: 100 px here).
        const Engine::Rect r = HudArea::ScreenRectOf(strip->GetComponent<Engine::RectTransform>());
        EXPECT_NEAR(r.height, 100.f, 1.5f);
        EXPECT_NEAR(r.y, 0.f, 0.5f);
    }
}
