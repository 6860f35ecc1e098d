/*
 * Draws small scenes offscreen and checks the resulting pixels. A test places shapes through the
 * fixture, takes a frame and uses the camera's WorldToScreenPoint to find the pixel where an
 * object should appear, so drawing and projection are checked against each other. Colours are
 * mostly judged by tolerant tests such as IsReddish, because lighting changes the exact values.
 * Other tests read the picture back from a PNG file or a target texture, and one runs without any
 * surface to show that nothing is drawn while projection still works.
 */
#include <filesystem>
#include <fstream>

#include "tarn/engine/render/Gl.h"
#include "tarn/engine/render/ParticleSystem.h"
#include "tarn/engine/render/RenderTexture.h"
#include "tarn/tests/engine/render/RenderFixture.h"

namespace RenderTest {

TEST_F(OffscreenScene, RedBoxProjectsToRedPixelsAndTheRestIsBackground) {
    // Placed off centre on both axes, so a picture that is mirrored or upside down would show the
    // box at the wrong pixel and fail the check at the opposite point.
    auto* box = AddShape("Box", PrimitiveType::Box, {1.5f, 0.5f, 0}, Color::Red());
    Image img = Frame();
    ASSERT_EQ(img.width, kWidth);
    ASSERT_EQ(img.height, kHeight);
    Vector3 centre = camera->WorldToScreenPoint(box->transform()->position());
    EXPECT_GT(centre.z, 0);
    EXPECT_TRUE(IsReddish(At(img, centre)));
    // Where nothing projects, the camera's background shows.
    Vector3 mirror = camera->WorldToScreenPoint({-1.5f, -0.5f, 0});
    EXPECT_TRUE(IsBackground(At(img, mirror), kBackground));
    EXPECT_TRUE(IsBackground(img.At(2, 2), kBackground));
    EXPECT_TRUE(IsBackground(img.At(kWidth - 3, kHeight - 3), kBackground));
}

TEST_F(OffscreenScene, SwappingTheSharedMaterialChangesTheDrawnColour) {
    auto* box = AddShape("Box", PrimitiveType::Box, {0, 0, 0}, Color::Red());
    Vector3 centre = camera->WorldToScreenPoint({0, 0, 0});
    EXPECT_TRUE(IsReddish(At(Frame(), centre)));
    // Only the renderer's material pointer changes, and the next Frame() has to pick it up.
    box->SetSharedMaterial(std::make_shared<Material>("Green", Color::Green()));
    EXPECT_TRUE(IsGreenish(At(Frame(), centre)));
}

TEST_F(OffscreenScene, OwnMaterialCopyChangesOnlyThatRenderer) {
    auto shared = std::make_shared<Material>("Shared", Color::Red());
    auto* a = AddShape("A", PrimitiveType::Box, {-1.5f, 0, 0}, Color::Red());
    auto* b = AddShape("B", PrimitiveType::Box, {1.5f, 0, 0}, Color::Red());
    a->SetSharedMaterial(shared);
    b->SetSharedMaterial(shared);
    // material() gives this renderer a copy of its own, unlike sharedMaterial(). Writing through
    // the shared one would recolour B as well.
    a->material()->SetColor(Color::Green());
    EXPECT_EQ(shared->color(), Color::Red());
    Image img = Frame();
    EXPECT_TRUE(IsGreenish(At(img, camera->WorldToScreenPoint(a->transform()->position()))));
    EXPECT_TRUE(IsReddish(At(img, camera->WorldToScreenPoint(b->transform()->position()))));
}

TEST_F(OffscreenScene, HiddenObjectsAndMaskedLayersAreNotDrawn) {
    auto* hidden = AddShape("Hidden", PrimitiveType::Sphere, {-2, 0, 0}, Color::Red());
    auto* masked = AddShape("Masked", PrimitiveType::Sphere, {2, 0, 0}, Color::Red());
    hidden->gameObject()->SetActive(false);
    masked->gameObject()->SetLayer(5);
    // Every bit is set except bit 5, so layer 5 is the only one the camera skips. The two spheres
    // thus test separate reasons for not being drawn: an inactive object and a masked layer.
    camera->SetCullingMask(~(1 << 5));
    Image img = Frame();
    EXPECT_TRUE(IsBackground(At(img, camera->WorldToScreenPoint({-2, 0, 0})), kBackground));
    EXPECT_TRUE(IsBackground(At(img, camera->WorldToScreenPoint({2, 0, 0})), kBackground));
}

// Many renderers sharing meshes are drawn in instanced batches; each must still land at its own
// place with its own colour.
TEST_F(OffscreenScene, BatchedInstancesKeepTheirPlaceAndColour) {
    // Moved back to get the whole grid into view; it reaches from -16 to 16 in x and from -8 to 8
    // in y.
    camera->transform()->SetPosition({0, 0, -30});
    const PrimitiveType shapes[] = {PrimitiveType::Box, PrimitiveType::Sphere, PrimitiveType::Cylinder};
    std::vector<MeshRenderer*> all;
    for (int y = -4; y <= 4; ++y)
        for (int x = -8; x <= 8; ++x) {
            bool red = ((x + y) & 1) == 0;
            // Adding 8 keeps the index from going negative: x = -8 gives 0 and x = 8 gives 16 % 3
            // = 1. Shape and colour follow different patterns, so an instance drawn with its
            // neighbour's data is likely to show the wrong colour.
            auto* r = AddShape("Item", shapes[(x + 8) % 3], {x * 2.f, y * 2.f, 0}, red ? Color::Red() : Color::Green());
            // Keeps neighbours apart at a spacing of 2. The tallest shape, the cylinder with
            // height 2, shrinks to 1.6.
            r->transform()->SetLocalScale(Vector3(0.8f));
            all.push_back(r);
        }
    Image img = Frame();
    int checked = 0;
    for (auto* r : all) {
        Color32 c = At(img, camera->WorldToScreenPoint(r->transform()->position()));
        bool red = r->sharedMaterial()->color() == Color::Red();
        EXPECT_TRUE(red ? IsReddish(c) : IsGreenish(c)) << r->transform()->position().x << "," << r->transform()->position().y;
        ++checked;
    }
    // 153 items; makes sure that the loop above really looked at the full grid.
    EXPECT_EQ(checked, 17 * 9);
    EXPECT_LE(rt.Service<RenderSystem>().drawCalls(), 4);  // three shapes in two colours: one batch per shape
}

TEST_F(OffscreenScene, TransparentSurfaceShowsWhatIsBehindIt) {
    auto* glass = AddShape("Glass", PrimitiveType::Quad, {0, 0, 0}, Color(1, 0, 0, 0.5f));
    glass->transform()->SetLocalScale(Vector3(3));
    Color32 c = At(Frame(), camera->WorldToScreenPoint({0, 0, 0}));
    Color32 bg = Color32::From(kBackground);
    // An opaque quad would take away the background's blue and a missing one would add no red. The
    // three checks together accept only a mixture of both.
    EXPECT_GT(c.r, bg.r + 40);
    EXPECT_GT(c.b, 40);
    EXPECT_LT(c.b, bg.b);
}

TEST_F(OffscreenScene, BlobShadowDarkensTheGroundUnderItsObject) {
    camera->transform()->SetPosition({0, 6, -6});
    camera->transform()->LookAt(Vector3(0, 0, 0));
    auto* ground = AddShape("Ground", PrimitiveType::Plane, {0, 0, 0}, Color(0.9f, 0.9f, 0.9f));
    (void)ground;
    // The ball has a shadow but no renderer, so nothing can cover the ground pixel that is read at
    // the origin.
    auto* ball = GameObject::Create("Ball");
    ball->transform()->SetPosition({0, 1.5f, 0});
    ball->AddComponent<BlobShadow>()->SetRadius(1.f);
    Image img = Frame();
    Color32 under = At(img, camera->WorldToScreenPoint({0, 0, 0}));
    // Three units away, well outside the shadow's radius of 1, this gives the brightness of the
    // unshaded ground.
    Color32 away = At(img, camera->WorldToScreenPoint({3, 0, 0}));
    EXPECT_LT(under.r + 20, away.r);
}

TEST_F(OffscreenScene, ParticlesShowWhereTheyAre) {
    camera->SetBackgroundColor(Color::Black());
    auto* fx = GameObject::Create("Sparks");
    // The object is inactive while the particle system is added and set up, so the burst at time 0
    // can't start with default settings.
    fx->SetActive(false);
    auto* ps = fx->AddComponent<ParticleSystem>();
    // With no speed and a point as the shape, all five particles stay at the origin, the pixel
    // that is checked.
    ps->main().startSpeed = {0, 0};
    ps->main().startSize = {1.5f, 1.5f};
    ps->main().startColor = Color(1, 1, 0.2f, 1);
    ps->shape().shape = ParticleShape::Point;
    ps->emission().bursts = {{0.f, 5}};
    Vector3 centre = camera->WorldToScreenPoint({0, 0, 0});
    // Taken before activation, this shows that the light seen later comes from the particles.
    EXPECT_TRUE(IsBackground(At(Frame(), centre), Color::Black()));
    fx->SetActive(true);
    Color32 c = At(Frame(), centre);
    EXPECT_GT(c.r, 100);
    EXPECT_GT(c.g, 100);
}

TEST_F(OffscreenScene, OverlaysDrawAfterTheSceneInTheirOrder) {
    AddShape("Box", PrimitiveType::Box, {0, 0, 0}, Color::Red());
    auto& rs = rt.Service<RenderSystem>();
    std::vector<int> order;
    int sizeSeen = 0;
    // Clearing inside a scissor rectangle paints a 20x20 block in an exact colour without shaders
    // or lighting, so the results can be compared for equality. The scissor test is switched off
    // again because it would also limit later clears and drawing.
    auto fill = [](int x, int y, const Color& c) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(x, y, 20, 20);
        glClearColor(c.r, c.g, c.b, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    };
    // Registered before the overlay with -5 on purpose: the order must come from the number and
    // not from the time of registration.
    rs.AddOverlay(10, [&](const OverlayContext& ctx) {
        order.push_back(10);
        fill(0, 0, Color::Blue());
    });
    int first = rs.AddOverlay(-5, [&](const OverlayContext& ctx) {
        order.push_back(-5);
        sizeSeen = ctx.width;
        fill(0, 0, Color::Green());
        fill(100, 100, Color::Green());
    });
    Image img = Frame();
    EXPECT_EQ(order, (std::vector<int>{-5, 10}));
    EXPECT_EQ(sizeSeen, kWidth);
    EXPECT_EQ(img.At(5, 5), (Color32{0, 0, 255, 255}));  // the later overlay is on top
    // This pixel lies only in the green block of the first overlay, which proves that it did draw
    // although blue covers its other block.
    EXPECT_EQ(img.At(105, 105), (Color32{0, 255, 0, 255}));
    rs.RemoveOverlay(first);
    // Emptied so that the list holds just the next frame's calls and shows that the removed
    // overlay is no longer run.
    order.clear();
    Frame();
    EXPECT_EQ(order, (std::vector<int>{10}));
}

TEST_F(OffscreenScene, ScreenshotIsAPngOfTheFrame) {
    AddShape("Box", PrimitiveType::Box, {0, 0, 0}, Color::Red());
    auto path = std::filesystem::path(::testing::TempDir()) / "render_shot.png";
    // A picture left by an earlier run would otherwise let the test pass without a new one being
    // written.
    std::filesystem::remove(path);
    rt.Service<RenderSystem>().CaptureScreenshot(path.string());
    // The step draws the frame that is saved, so the file can be read only after it.
    rt.Step(1.f / 60.f);
    std::ifstream f(path, std::ios::binary);
    // The extra parentheses around the first iterator keep C++ from reading this line as a
    // function declaration. If the file is missing, the vector stays empty and decoding fails.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    Image png;
    ASSERT_TRUE(Image::Decode(bytes.data(), bytes.size(), png));
    EXPECT_EQ(png.width, kWidth);
    EXPECT_EQ(png.height, kHeight);
    EXPECT_TRUE(IsReddish(At(png, camera->WorldToScreenPoint({0, 0, 0}))));
    EXPECT_TRUE(IsBackground(png.At(2, 2), kBackground));
}

TEST_F(OffscreenScene, CameraRendersIntoItsTargetTexture) {
    AddShape("Box", PrimitiveType::Box, {0, 0, 0}, Color::Red());
    auto target = std::make_shared<RenderTexture>(64, 48, 24, 8);
    camera->SetTargetTexture(target);
    camera->Render();
    // ReadPixels takes its pixels from the active render texture, so the target must be active
    // during the read. It is reset afterwards so that later reads and drawing don't go to it.
    RenderTexture::SetActive(target.get());
    Texture2D shot(64, 48, TextureFormat::RGB24);
    EXPECT_TRUE(shot.ReadPixels({0, 0, 64, 48}, 0, 0));
    RenderTexture::SetActive(nullptr);
    Vector3 c = camera->WorldToScreenPoint({0, 0, 0});
    // Half of 64: with a target texture the projection uses the texture's size and not the
    // screen's.
    EXPECT_NEAR(c.x, 32, 0.5f);
    EXPECT_TRUE(IsReddish(Color32::From(shot.GetPixel(32, 24))));
    EXPECT_TRUE(IsBackground(Color32::From(shot.GetPixel(1, 1)), kBackground));
}

// Uses a plain TEST, not the offscreen fixture, so there is no surface to draw to. Stepping must
// then leave the frame count at 0 and no active render system, while Camera::main() and the
// projections go on working.
TEST(RenderWithoutSurface, NoDrawPassAndProjectionsStillWork) {
    Runtime rt;
    auto* camGo = GameObject::Create("Cam");
    camGo->SetTag("MainCamera");
    auto* cam = camGo->AddComponent<Camera>();
    auto* box = GameObject::Create("Box")->AddComponent<MeshRenderer>();
    box->SetPrimitive(PrimitiveType::Box);
    rt.StepFrames(3);
    EXPECT_EQ(RenderSystem::Active(), nullptr);
    EXPECT_EQ(rt.Service<RenderSystem>().framesDrawn(), 0);
    EXPECT_EQ(Camera::main(), cam);
    // The camera stands at the origin looking along +Z, so this point is straight ahead and lands
    // in the middle of the screen.
    Vector3 p = cam->WorldToScreenPoint({0, 0, 10});
    EXPECT_NEAR(p.x, Screen::width() / 2.f, 1e-3f);
    EXPECT_NEAR(p.y, Screen::height() / 2.f, 1e-3f);
}

}  // namespace RenderTest

namespace RenderTest {

// Fog by distance from the eye: a ground plane keeps its colour near the camera and fades into
// the fog colour beyond the fog's end, even across one huge triangle.
TEST_F(OffscreenScene, FogFadesFarGroundIntoTheFogColour) {
    auto& fog = RenderSettings::Current();
    fog.fog = true;
    fog.fogColor = Color(1, 0, 1, 1);
    // The near test point is sqrt(3² + 5²), about 5.8 units from the eye and so before the fog
    // begins. The far one is about 125 units away, long past the end at 30, and must have exactly
    // the fog colour.
    fog.fogStartDistance = 10;
    fog.fogEndDistance = 30;
    camera->transform()->SetPosition({0, 3, -5});
    camera->transform()->SetRotation(Euler(12, 0, 0));
    // The far point at about 125 units has to lie inside the clip range, or the background would
    // be read instead of fogged ground.
    camera->SetFarClipPlane(500);
    auto* ground = AddShape("Ground", PrimitiveType::Plane, {0, 0, 0}, Color::Green());
    // The plane is 10 units wide, so this scale makes it reach 200 units each way, past the far
    // point at z = 120.
    ground->transform()->SetLocalScale({40, 1, 40});
    Image img = Frame();
    Color32 nearPx = At(img, camera->WorldToScreenPoint({0, 0, 0}));
    Color32 farPx = At(img, camera->WorldToScreenPoint({0, 0, 120}));
    EXPECT_TRUE(IsGreenish(nearPx)) << int(nearPx.r) << "," << int(nearPx.g) << "," << int(nearPx.b);
    EXPECT_EQ(farPx, (Color32{255, 0, 255, 255}));
}

}  // namespace RenderTest

namespace RenderTest {

TEST_F(OffscreenScene, OnlyTwoSidedSurfacesShowTheirBackAndItIsLit) {
    // Quads face -Z (the camera) by default; turned around, the camera sees their backs.
    auto* single = AddShape("Single", PrimitiveType::Quad, {-1.5f, 0, 0}, Color::Green());
    auto* twoSided = AddShape("TwoSided", PrimitiveType::Quad, {1.5f, 0, 0}, Color::Green());
    // Set on this quad's material alone. If both quads shared one material, the single-sided quad
    // would show its back too and the background check would fail.
    twoSided->sharedMaterial()->SetDoubleSided(true);
    for (auto* q : {single, twoSided}) q->transform()->SetRotation(Euler(0, 180, 0));
    Image img = Frame();
    EXPECT_TRUE(IsBackground(At(img, camera->WorldToScreenPoint({-1.5f, 0, 0})), kBackground));
    Color32 back = At(img, camera->WorldToScreenPoint({1.5f, 0, 0}));
    twoSided->transform()->SetRotation(Euler(0, 0, 0));
    Color32 front = At(Frame(), camera->WorldToScreenPoint({1.5f, 0, 0}));
    EXPECT_TRUE(IsGreenish(back));
    // Nearly equal green values mean that the back is lit as if its normal faced the camera; with
    // the front's normal it would be shaded for the opposite direction.
    EXPECT_NEAR(back.g, front.g, 2);
}

}  // namespace RenderTest
