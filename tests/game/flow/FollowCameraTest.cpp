// The playing camera follows the player at a phone game's distance: the hero is drawn large
// enough to see the stack on his back, stays on the plot however long a drag is held, and the
// HUD and the banner strip are kept clear of him wherever he walks.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <vector>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/render/Renderer.h"
#include "tarn/engine/render/VirtualCamera.h"
#include "tarn/engine/ui/Image.h"
#include "tarn/tests/game/flow/StageBot.h"
#include "tarn/game/bot/AutoplayFinger.h"
#include "tarn/game/gimmicks/GimmickGoalController.h"
#include "tarn/game/level/StageController.h"
#include "tarn/game/stage/CameraFraming.h"
#include "tarn/game/stage/ItemController.h"
#include "tarn/game/stage/PlayerController.h"
#include "tarn/game/ui/HudArea.h"
#include "tarn/game/ui/JoystickView.h"
#include "tarn/game/ui/MainGameUiScene.h"
#include "tarn/game/ui/ResultUI.h"
#include "tarn/game/ui/TitleCard.h"
#include "GameRun.h"

using namespace Tarn;

namespace {

const GameRun::Screen kPortrait{720, 1280, 0, 0}, kTall{1080, 2340, 96, 60}, kLandscape{1280, 720, 0, 0};

// The screen rectangle the hero's own meshes cover (not what he carries, not the companion).
Engine::Rect HeroOnScreen(const Engine::Camera& camera, const PlayerController& hero) {
    float x0 = std::numeric_limits<float>::max(), y0 = x0, x1 = -x0, y1 = -x0;
    for (auto* r : hero.gameObject()->GetComponentsInChildren<Engine::MeshRenderer>()) {
        if (r->GetComponentInParent<ItemController>()) continue;
        const Engine::Bounds b = r->bounds();
        for (int i = 0; i < 8; ++i) {
            const Engine::Vector3 c{i & 1 ? b.max().x : b.min().x, i & 2 ? b.max().y : b.min().y, i & 4 ? b.max().z : b.min().z};
            const Engine::Vector3 p = camera.WorldToScreenPoint(c);
            x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
        }
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

Engine::Vector2 Middle(const Engine::Rect& r) { return {r.x + r.width * 0.5f, r.y + r.height * 0.5f}; }

bool Overlap(const Engine::Rect& a, const Engine::Rect& b) {
    return a.xMin() < b.xMax() && b.xMin() < a.xMax() && a.yMin() < b.yMax() && b.yMin() < a.yMax();
}

Engine::Rect BannerStrip(GameRun& run) {
    Engine::GameObject* canvas = run.rt->Find("BannerAreaCanvas");
    Engine::Transform* strip = canvas ? canvas->transform()->Find("BannerArea") : nullptr;
    return strip ? HudArea::ScreenRectOf(strip->GetComponent<Engine::RectTransform>()) : Engine::Rect{};
}

// The whole hero is drawn on the screen, clear of every HUD rectangle and of the banner strip.
void ExpectHeroClear(GameRun& run, MainGameScene& scene, const std::string& what) {
    const Engine::Rect hero = HeroOnScreen(*scene.mainCamera, *scene.Player());
    const float w = static_cast<float>(Engine::Screen::width()), h = static_cast<float>(Engine::Screen::height());
    EXPECT_TRUE(hero.xMin() >= 0 && hero.yMin() >= 0 && hero.xMax() <= w && hero.yMax() <= h)
        << what << ": the hero spans (" << hero.xMin() << ", " << hero.yMin() << ")-(" << hero.xMax() << ", " << hero.yMax()
        << ") of " << w << "x" << h;
    for (const Engine::Rect& hud : HudArea::ScreenRects())
        EXPECT_FALSE(Overlap(hero, hud)) << what << ": the hero is under the HUD at (" << hud.x << ", " << hud.y << ", "
                                         << hud.width << "x" << hud.height << ")";
    EXPECT_FALSE(Overlap(hero, BannerStrip(run))) << what << ": the hero is under the banner strip";
}

// Until the opening look is over and the camera has settled behind the hero.
void UntilSettled(GameRun& run, MainGameScene& scene) {
    for (int i = 0; i < 120 && TitleCard::IsShowing(); ++i) run.Step();
    auto* framing = scene.Stage() ? run.rt->FindObjectOfType<CameraFraming>() : nullptr;
    for (int i = 0; i < 240 && framing && framing->IsIntro(); ++i) run.Step();
    run.Step(60);
}

// Distinct colours drawn in the part of the screen no HUD rectangle covers (sampled every 4th pixel).
int DistinctColours(GameRun& run) {
    run.Shoot("count");
    const Engine::Image img = run.rt->Service<Engine::RenderSystem>().ReadPixels();
    const auto hud = HudArea::ScreenRects();
    std::set<std::uint32_t> seen;
    for (int y = 0; y < img.height; y += 4)
        for (int x = 0; x < img.width; x += 4) {
            if (HudArea::Covers(hud, {static_cast<float>(x), static_cast<float>(y), 1, 1})) continue;
            const Engine::Color32 c = img.At(x, y);
            seen.insert((std::uint32_t(c.r) << 16) | (std::uint32_t(c.g) << 8) | c.b);
        }
    return static_cast<int>(seen.size());
}

// The share of a line across the free part of the screen (between the HUD's bands and the banner
// strip) that sees the ground beyond the plot on one side: `side` −1 or +1 along the world's
// `axis` (0 x, 1 z). Down the middle column for z, along the middle row for x.
float BeyondThePlot(const Engine::Camera& camera, const Engine::Vector2& lo, const Engine::Vector2& hi, int axis, int side) {
    const float w = static_cast<float>(Engine::Screen::width()), h = static_cast<float>(Engine::Screen::height());
    const ScreenInsets free = HudArea::Insets(w, h);
    constexpr int kSamples = 200;
    int beyond = 0;
    for (int i = 0; i < kSamples; ++i) {
        const float t = (i + 0.5f) / kSamples;
        const Engine::Vector3 px = axis == 1 ? Engine::Vector3(w * 0.5f, free.bottom + t * (h - free.top - free.bottom), 0)
                                             : Engine::Vector3(t * w, 0.5f * (free.bottom + h - free.top), 0);
        const Engine::Ray ray = camera.ScreenPointToRay(px);
        if (!(ray.direction.y < 0)) {
            beyond += side > 0 && axis == 1;  // the sky, beyond the far edge
            continue;
        }
        const Engine::Vector3 at = ray.GetPoint(-ray.origin.y / ray.direction.y);
        const float v = axis == 1 ? at.z : at.x, edge = side > 0 ? (axis == 1 ? hi.y : hi.x) : (axis == 1 ? lo.y : lo.x);
        beyond += side > 0 ? v > edge + 0.05f : v < edge - 0.05f;
    }
    return static_cast<float>(beyond) / kSamples;
}

}  // namespace

// At 720x1280, 1080x2340 and 1280x720 the hero is drawn a phone game's size: 8-12 % of the
// screen's height upright, at least 12 % in landscape (where the screen is low).
TEST(FollowCameraTest, TheHeroIsDrawnAtAPhoneGamesSize) {
    struct Case {
        GameRun::Screen screen;
        float lo, hi;
    };
    for (const Case& c : {Case{kPortrait, 0.08f, 0.12f}, Case{kTall, 0.08f, 0.12f}, Case{kLandscape, 0.12f, 0.2f}}) {
        SCOPED_TRACE(c.screen.Name());
        GameRun run(c.screen, 0, "hero-size" + c.screen.Name(), false);
        ASSERT_TRUE(run.Boot());
        MainGameScene* scene = run.UntilPlaying();
        ASSERT_TRUE(scene && scene->Player());
        UntilSettled(run, *scene);
        const float share = HeroOnScreen(*scene->mainCamera, *scene->Player()).height / static_cast<float>(Engine::Screen::height());
        EXPECT_GE(share, c.lo);
        EXPECT_LE(share, c.hi);
        ExpectHeroClear(run, *scene, "at the start");
    }
}

// The stage opens on the goal and the first thing to build, and settles behind the hero within
// 2 s; a touch ends the look at once.
TEST(FollowCameraTest, TheStageOpensWithAShortLookAtTheGoalThenFollowsTheHero) {
    for (bool touch : {false, true}) {
        SCOPED_TRACE(touch ? "ended by a touch" : "left to run");
        GameRun run(kPortrait, 0, std::string("intro") + (touch ? "-touch" : ""), false);
        ASSERT_TRUE(run.Boot());
        MainGameScene* scene = run.UntilPlaying();
        ASSERT_TRUE(scene);
        auto* framing = run.rt->FindObjectOfType<CameraFraming>();
        ASSERT_TRUE(framing);
        // Under the start-up title the look waits.
        for (int i = 0; i < 120 && TitleCard::IsShowing(); ++i) run.Step();
        ASSERT_FALSE(TitleCard::IsShowing());
        run.Step(10);
        ASSERT_TRUE(framing->IsIntro());
        run.Step(20);
        // Looking round: the goal and the first build are in the picture.
        const Engine::Camera& camera = *scene->mainCamera;
        for (const Engine::Vector3& p : MainGameScene::IntroPoints(*scene->Stage())) {
            const Engine::Vector3 s = camera.WorldToScreenPoint(p);
            EXPECT_TRUE(s.z > 0 && s.x >= 0 && s.x <= Engine::Screen::width() && s.y >= 0 && s.y <= Engine::Screen::height())
                << "a point of the opening look is off screen";
        }
        int frames = 30;
        if (touch) {
            Engine::Input::Submit(Engine::InputEvents::TouchDown(5, {360, 400}));
            run.Step();
            ++frames;
            EXPECT_FALSE(framing->IsIntro()) << "the first touch ends the look";
            Engine::Input::Submit(Engine::InputEvents::TouchUp(5, {360, 400}));
        }
        for (; frames < 120 && framing->IsIntro(); ++frames) run.Step();
        EXPECT_FALSE(framing->IsIntro());
        // The rig's damping closes the gap to the follow pose within a few tenths of a second.
        run.Step(std::max(0, 120 - frames));
        ExpectHeroClear(run, *scene, "2 s in");
        const float share = HeroOnScreen(camera, *scene->Player()).height / static_cast<float>(Engine::Screen::height());
        EXPECT_GE(share, 0.08f) << "settled behind the hero by 2 s";
    }
}

// Held toward each screen edge for 20 s, on the first stage and the tenth, the hero stops at the
// plot's edge; he is still drawn clear of the HUD, and the play area is still drawn around him.
TEST(FollowCameraTest, AHeldDragTowardEachEdgeEndsAtThePlotsEdgeWithTheHeroInView) {
    const std::vector<std::pair<const char*, Engine::Vector2>> edges = {
        {"up", {0, 1}}, {"down", {0, -1}}, {"left", {-1, 0}}, {"right", {1, 0}}};
    for (int clears : {0, 9}) {
        GameRun run(kPortrait, clears, "held-drag" + std::to_string(clears), false);
        ASSERT_TRUE(run.Boot());
        MainGameScene* scene = run.UntilPlaying();
        ASSERT_TRUE(scene && scene->Player());
        ASSERT_EQ(scene->Stage()->Model()->Id(), clears + 1);
        UntilSettled(run, *scene);
        const int atStart = DistinctColours(run);
        Engine::Vector2 lo, hi;
        ASSERT_TRUE(scene->Stage()->PlotBounds(lo, hi));
        const Engine::Vector3 start = scene->Player()->transform()->position();
        for (const auto& [name, dir] : edges) {
            SCOPED_TRACE("stage " + std::to_string(clears + 1) + ", held " + name);
            scene->Player()->transform()->SetPosition(start);
            run.Step(60);
            const Engine::Vector2 from{360, 640};
            Engine::Input::Submit(Engine::InputEvents::TouchDown(4, from));
            run.Step();
            for (int f = 0; f < 20 * 60; ++f) {
                Engine::Input::Submit(Engine::InputEvents::TouchMove(4, from + dir * (f < 10 ? 10.f * f : 100.f)));
                run.Step();
            }
            const Engine::Vector3 at = scene->Player()->transform()->position();
            const float r = scene->Player()->WalkRadius();
            EXPECT_TRUE(at.x >= lo.x + r - 1e-3f && at.x <= hi.x - r + 1e-3f && at.z >= lo.y + r - 1e-3f && at.z <= hi.y - r + 1e-3f)
                << "the hero left the plot: (" << at.x << ", " << at.z << ")";
            // He walked until the edge stopped him (or a body on the way, which he slides along):
            // a step further the way he is held gets him nowhere.
            const Engine::Vector3 way{dir.x, 0, dir.y};
            const Engine::Vector3 further = scene->Player()->GetWalkArea()->Resolve(at + way * 0.2f, r);
            EXPECT_LT(glm::dot(further - at, way), 0.05f) << "the hero stopped short, at (" << at.x << ", " << at.z << ")";
            EXPECT_GT(glm::length(at - start), 0.5f) << "the hero did not move";
            ExpectHeroClear(run, *scene, "after 20 s");
            const int now = DistinctColours(run);
            EXPECT_GE(now, atStart / 2) << "the play area is no longer drawn (" << now << " colours against " << atStart << ")";
            Engine::Input::Submit(Engine::InputEvents::TouchUp(4, from + dir * 100.f));
            run.Step(2);
        }
    }
}

// Wherever the hero stands on the plot of the first stage and the tenth, even in its far
// corners, the camera has followed him there and keeps him clear of the HUD and the banner strip.
// At the middle of each fence the view stays on the plot: little of the ground beyond that fence
// fills the free part of the screen (as much as keeps the hero well inside it; following him
// showed 36-54 %).
TEST(FollowCameraTest, TheCameraFollowsTheHeroToThePlotsFarCorners) {
    for (const GameRun::Screen& shape : {kPortrait, kTall, kLandscape}) {
        for (int clears : {0, 9}) {
            SCOPED_TRACE("stage " + std::to_string(clears + 1) + " " + shape.Name());
            GameRun run(shape, clears, "corners" + std::to_string(clears) + shape.Name(), false);
            ASSERT_TRUE(run.Boot());
            MainGameScene* scene = run.UntilPlaying();
            ASSERT_TRUE(scene && scene->Player());
            UntilSettled(run, *scene);
            Engine::Vector2 lo, hi;
            ASSERT_TRUE(scene->Stage()->PlotBounds(lo, hi));
            const float r = scene->Player()->WalkRadius();
            for (int corner = 0; corner < 4; ++corner) {
                const Engine::Vector3 at{corner & 1 ? hi.x - r : lo.x + r, 0, corner & 2 ? hi.y - r : lo.y + r};
                scene->Player()->transform()->SetPosition(at);
                run.Step(60);
                ExpectHeroClear(run, *scene, "corner " + std::to_string(corner));
            }
            const Engine::Vector2 mid = 0.5f * (lo + hi);
            struct Fence { const char* name; int axis, side; };
            for (const Fence& f : {Fence{"bottom", 1, -1}, Fence{"top", 1, 1}, Fence{"left", 0, -1}, Fence{"right", 0, 1}}) {
                const Engine::Vector3 at = f.axis == 1 ? Engine::Vector3(mid.x, 0, f.side > 0 ? hi.y - r : lo.y + r)
                                                       : Engine::Vector3(f.side > 0 ? hi.x - r : lo.x + r, 0, mid.y);
                scene->Player()->transform()->SetPosition(scene->Player()->GetWalkArea()->Resolve(at, r));
                run.Step(90);
                ExpectHeroClear(run, *scene, std::string("at the ") + f.name + " fence");
                const float near = BeyondThePlot(*scene->mainCamera, lo, hi, f.axis, f.side);
                EXPECT_LE(near, 0.3f) << "at the " << f.name << " fence, " << near * 100
                                      << " % of the free screen shows the ground beyond it";
            }
        }
    }
}

// Along an axis where the plot is smaller than the view, the view is centred on the plot rather
// than on the hero; where it is larger, the hero standing in its middle is simply followed.
TEST(FollowCameraTest, APlotNarrowerThanTheViewIsCentred) {
    const Engine::Quaternion view = Engine::Euler(52, 0, 0);
    const ScreenInsets hud{204, 101, 0, 0};
    const Engine::Vector3 feet{1.f, 0, 0};
    const CameraFraming::Pose follow = CameraFraming::Follow(feet, 1.8f, 0.09f, view, 45, 720, 1280, hud);
    const Engine::Vector2 room{0.2f, 0.08f};
    const CameraFraming::Pose narrow =
        CameraFraming::Hold(follow, feet, 1.8f, view, 45, 720, 1280, hud, {-2, -30}, {2, 30}, {}, room);
    EXPECT_NEAR(narrow.lookAt.x, 0.f, 1e-3f) << "centred across on the narrow plot";
    EXPECT_NEAR(narrow.lookAt.z, follow.lookAt.z, 1e-3f) << "followed along the long one";
    EXPECT_NEAR(glm::distance(narrow.position - narrow.lookAt, follow.position - follow.lookAt), 0.f, 1e-3f)
        << "only moved, never turned or brought nearer";
    const CameraFraming::Pose wide =
        CameraFraming::Hold(follow, feet, 1.8f, view, 45, 720, 1280, hud, {-30, -30}, {30, 30}, {}, room);
    EXPECT_NEAR(glm::distance(wide.position, follow.position), 0.f, 1e-3f);
}

// After the clear the close-up follows the vehicle; the result comes as soon as the vehicle has
// left the picture, so no frame between shows only empty ground.
TEST(FollowCameraTest, TheResultComesWhenTheVehicleLeavesThePicture) {
    GameRun run(kPortrait, 0, "result-cut", false);
    ASSERT_TRUE(run.Boot());
    MainGameScene* scene = run.UntilPlaying();
    ASSERT_TRUE(scene);
    StageBot bot;
    for (int i = 0; i < 60 * 300 && scene->State() != MainGameScene::GameState::Result; ++i) run.Step();
    bot.Stop();
    ASSERT_EQ(scene->State(), MainGameScene::GameState::Result);
    GimmickGoalController* goal = scene->Stage()->Goal();
    ResultUI* result = MainGameUiScene::Instance()->Result();
    ASSERT_TRUE(goal && result);
    int frames = 0;
    for (; frames < 60 * 10 && !result->IsShown(); ++frames) {
        // Some part of the vehicle is on screen on every frame before the result.
        const Engine::Camera& camera = *scene->mainCamera;
        bool seen = false;
        const auto corners = MainGameScene::VehiclePoints(*goal);
        Engine::Vector3 middle{0, 0, 0};
        for (const auto& c : corners) middle += c / static_cast<float>(corners.size());
        for (const auto& c : corners) {
            for (const Engine::Vector3& p : {c, middle}) {
                const Engine::Vector3 s = camera.WorldToScreenPoint(p);
                seen = seen || (s.z > 0 && s.x >= 0 && s.x <= Engine::Screen::width() && s.y >= 0 && s.y <= Engine::Screen::height());
            }
        }
        EXPECT_TRUE(seen) << "frame " << frames << " shows the ground the vehicle has left";
        if (!seen) break;
        run.Step();
    }
    EXPECT_TRUE(result->IsShown());
}

// The stick is small and see-through: its base at most 12 % of the screen's shorter side, drawn
// where the finger went down, its knob inside the base however far the finger goes.
TEST(StickTest, TheStickIsASmallSeeThroughBaseUnderTheFingerWithTheKnobInside) {
    for (const GameRun::Screen& shape : {kPortrait, kTall, kLandscape}) {
        SCOPED_TRACE(shape.Name());
        GameRun run(shape, 0, "stick" + shape.Name(), false);
        ASSERT_TRUE(run.Boot());
        MainGameScene* scene = run.UntilPlaying();
        ASSERT_TRUE(scene);
        auto* stick = Engine::FindObjectOfType<JoystickView>();
        ASSERT_TRUE(stick);
        const float w = static_cast<float>(Engine::Screen::width()), h = static_cast<float>(Engine::Screen::height());
        const Engine::Vector2 down{w * 0.3f, h * 0.45f};
        Engine::Input::Submit(Engine::InputEvents::TouchDown(6, down));
        run.Step();
        ASSERT_TRUE(stick->IsShown());
        auto* ring = stick->transform()->Find("Ring");
        auto* knob = ring ? ring->Find("Knob") : nullptr;
        ASSERT_TRUE(ring && knob);
        const Engine::Rect base = HudArea::ScreenRectOf(ring->GetComponent<Engine::RectTransform>());
        EXPECT_LE(base.width, 0.12f * std::min(w, h));
        EXPECT_GT(base.width, 0.05f * std::min(w, h)) << "still big enough to see";
        EXPECT_NEAR(Middle(base).x, down.x, 1.f);
        EXPECT_NEAR(Middle(base).y, down.y, 1.f);
        for (const char* part : {"Ring", "Ring/Knob"}) {
            auto* image = stick->transform()->Find(part)->GetComponent<Engine::UI::Image>();
            ASSERT_TRUE(image);
            EXPECT_LE(image->color().a, 0.6f) << part << " hides what is under it";
        }
        for (const Engine::Vector2& to : {Engine::Vector2(30, 0), Engine::Vector2(0, 400), Engine::Vector2(-300, -300)}) {
            Engine::Input::Submit(Engine::InputEvents::TouchMove(6, down + to));
            run.Step();
            const Engine::Rect r = HudArea::ScreenRectOf(ring->GetComponent<Engine::RectTransform>());
            const Engine::Rect k = HudArea::ScreenRectOf(knob->GetComponent<Engine::RectTransform>());
            EXPECT_LE(glm::distance(Middle(k), Middle(r)) + k.width * 0.5f, r.width * 0.5f + 0.5f)
                << "the knob leaves the base for a finger at +(" << to.x << ", " << to.y << ")";
        }
        Engine::Input::Submit(Engine::InputEvents::TouchUp(6, down));
        run.Step(2);
        EXPECT_FALSE(stick->IsShown());
    }
}

// The bot steers with a right thumb: its finger goes down in the lower third of the right half,
// above the banner strip, and the stick it draws never covers the hero.
TEST(StickTest, TheBotsStickSitsUnderARightThumbClearOfTheHero) {
    for (const GameRun::Screen& shape : {kPortrait, kLandscape}) {
        SCOPED_TRACE(shape.Name());
        const float w = static_cast<float>(shape.width), h = static_cast<float>(shape.height);
        const Engine::Vector2 thumb = AutoplayFinger::ThumbPlace(w, h);
        EXPECT_GT(thumb.x, w * 0.5f);
        EXPECT_LT(thumb.y, h / 3.f);
        GameRun run(shape, 0, "bot-thumb" + shape.Name(), false);
        ASSERT_TRUE(run.Boot());
        MainGameScene* scene = run.UntilPlaying();
        ASSERT_TRUE(scene);
        EXPECT_GT(thumb.y, BannerStrip(run).yMax()) << "the thumb would press the advert";
        auto* stick = Engine::FindObjectOfType<JoystickView>();
        ASSERT_TRUE(stick);
        StageBot bot;
        int shown = 0;
        auto* framing = run.rt->FindObjectOfType<CameraFraming>();
        ASSERT_TRUE(framing);
        for (int f = 0; f < 60 * 20; ++f) {
            run.Step();
            // The opening look (which the first touch ends) shows the hero wherever he stands.
            if (!stick->IsShown() || !framing->IsFollowing()) continue;
            ++shown;
            const Engine::Rect ring = HudArea::ScreenRectOf(stick->transform()->Find("Ring")->GetComponent<Engine::RectTransform>());
            const Engine::Rect hero = HeroOnScreen(*scene->mainCamera, *scene->Player());
            if (Overlap(ring, hero)) {
                ADD_FAILURE() << "frame " << f << ": the stick covers the hero";
                break;
            }
        }
        bot.Stop();
        EXPECT_GT(shown, 60) << "the bot steered";
    }
}

// The following pose is kept between frames while nothing it is worked out from changed: asked
// again after each change, it is what a framing asked for the first time gives.
TEST(FollowCameraTest, TheKeptPoseFollowsEveryChangeOfWhatItIsWorkedOutFrom) {
    Engine::Runtime rt;
    Engine::Runtime::CurrentScope current(rt);
    Engine::Transform* hero = Engine::GameObject::Create("Hero")->transform();
    ScreenInsets hud{200, 100, 0, 0};
    Engine::Vector3 goal{0, 0, 14};
    Engine::Vector2 plotMin{-10, -10}, plotMax{10, 16};
    auto make = [&](const char* name) {
        auto* go = Engine::GameObject::Create(name);
        go->AddComponent<Engine::VirtualCamera>()->SetFollow(hero);
        auto* framing = go->AddComponent<CameraFraming>();
        framing->SetInsetsProvider([&hud] { return hud; });
        framing->SetKeptClearProvider([&goal](std::vector<CameraFraming::Upright>& out) { out.push_back({goal, 40.f}); });
        framing->SetPlot(plotMin, plotMax);
        return framing;
    };
    CameraFraming* kept = make("Kept");
    const struct {
        const char* change;
        std::function<void()> apply;
    } cases[] = {
        {"nothing", [] {}},
        {"the hero walks toward the goal", [&] { hero->SetPosition({1, 0, 9}); }},
        {"the HUD grows", [&] { hud.top = 320; }},
        {"the goal moves", [&] { goal.x = 3; }},
        {"the plot changes", [&] { plotMin = {-4, -6}, plotMax = {4, 11}; kept->SetPlot(plotMin, plotMax); }},
        {"the hero walks back", [&] { hero->SetPosition({0, 0, 0}); }},
    };
    for (const auto& c : cases) {
        c.apply();
        const CameraFraming::Pose got = kept->CurrentPose();
        CameraFraming* fresh = make("Fresh");
        const CameraFraming::Pose want = fresh->CurrentPose();
        EXPECT_EQ(got.position, want.position) << c.change;
        EXPECT_EQ(got.lookAt, want.lookAt) << c.change;
        Engine::Destroy(fresh->gameObject());
    }
}
