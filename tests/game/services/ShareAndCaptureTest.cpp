/*
 * Covers what a player shares: links and text sent through the plugin manager, and pictures made
 * by the capture manager. The fixture replaces the URL handler with one that notes each address,
 * so no browser opens. Trimming and merging work without a drawing surface on small textures with
 * known pixels, so the expected colours can be worked out by hand. The camera test needs an
 * offscreen surface and gives way where none can be opened.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/services/Clipboard.h"
#include "tarn/engine/services/UrlOpener.h"
#include "tarn/engine/render/Camera.h"
#include "tarn/engine/render/Graphics.h"
#include "tarn/engine/render/OffscreenSurface.h"
#include "tarn/engine/render/Texture2D.h"
#include "tarn/game/data/Define.h"
#include "tarn/game/services/ImageCaptureManager.h"
#include "tarn/framework/core/PluginManager.h"
#include "tarn/game/services/ReviewManager.h"
#include "tarn/game/services/ShareConfig.h"
#include "tarn/tests/engine/render/OffscreenRequired.h"
#include "ServicesFixture.h"

using namespace Tarn;
using Engine::Color32;
using Engine::Texture2D;
using Engine::TextureFormat;

namespace {

class ShareTest : public ServicesFixture {
protected:
    void SetUp() override {
        ServicesFixture::SetUp();
        StartSandbox();
        // Returning true reports the address as opened, which the posting functions pass on as
        // their result.
        Engine::UrlOpener::SetHandler([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    void TearDown() override {
        // The handler holds this fixture's address, so it is taken out before the fixture goes
        // away.
        Engine::UrlOpener::SetHandler({});
        ServicesFixture::TearDown();
    }
    std::vector<std::string> opened;
};

// Each pixel tells where it is: red = x, green = y.
std::shared_ptr<Texture2D> Coordinates(int w, int h) {
    // Colour channels are bytes, so both sides must stay within 256 for a pixel to name its place
    // without wrapping round.
    auto t = std::make_shared<Texture2D>(w, h);
    std::vector<Color32> px(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) px[static_cast<std::size_t>(y) * w + x] = {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 7, 255};
    t->SetPixels32(px);
    return t;
}

}  // namespace

TEST_F(ShareTest, PostsOpenTheSocialLinksWithEscapedText) {
    EXPECT_TRUE(QV::PluginManager::PostToTwitter("I cleared STAGE5 #Tarn #XXX", "/tmp/ignored.png"));
    EXPECT_TRUE(QV::PluginManager::PostTextToLine("a b&c"));
    // Opens no address: three posts are made, but two entries are expected. The image path given
    // with the tweet does not show up in its link either.
    QV::PluginManager::PostImageToLine("/tmp/share.png");
    EXPECT_EQ(opened, (std::vector<std::string>{"https://post.example.com/intent/tweet?text=I+cleared+STAGE5+%23Tarn+%23XXX",
                                                "https://msg.example.com/R/msg/text/?a+b%26c"}));

    // Without a configured address nothing is opened.
    opened.clear();
    ShareConfig::SetInstance(std::make_shared<ShareConfig>());
    EXPECT_FALSE(QV::PluginManager::PostToTwitter("x", ""));
    EXPECT_TRUE(opened.empty());
}

TEST_F(ShareTest, ReviewOpensTheStorePageAndClipboardAndVersionAnswer) {
    ReviewManager::Instance()->ShowRequestReview();
    EXPECT_EQ(opened, std::vector<std::string>{Define::ANDROID_STORE_URL});
    EXPECT_TRUE(QV::PluginManager::SetClipBoard("STAGE 3"));
    EXPECT_EQ(Engine::Clipboard::GetText(), "STAGE 3");
    EXPECT_EQ(QV::PluginManager::GetBundleVersion(), Engine::Application::version());
    EXPECT_FALSE(QV::PluginManager::GetBundleVersion().empty());
}

TEST(ImageCaptureTrim, CopiesTheBlockAroundTheMovedCentre) {
    Engine::Runtime rt;
    auto base = Coordinates(100, 80);
    auto* capture = ImageCaptureManager::Instance();
    // The rectangle's x and y move the block's centre away from the texture's centre; they are not
    // a corner. Here the centre is (50, 40), so a 50 by 40 block starts at (50 - 25, 40 - 20) =
    // (25, 20) and its last pixel is (74, 59).
    auto crop = capture->TrimTexture2D(*base, Engine::Rect{0, 0, 50, 40}, TextureFormat::RGBA32);
    ASSERT_TRUE(crop);
    EXPECT_EQ(crop->width(), 50);
    EXPECT_EQ(crop->height(), 40);
    EXPECT_EQ(crop->image().At(0, 0), (Color32{25, 20, 7, 255}));
    EXPECT_EQ(crop->image().At(49, 39), (Color32{74, 59, 7, 255}));

    // Fractions are cut towards zero: 10.7 becomes 10, -5.2 becomes -5 and the width 20.9 becomes
    // 20. The block then starts at (50 + 10 - 10, 40 - 5 - 5) = (50, 30).
    auto moved = capture->TrimTexture2D(*base, Engine::Rect{10.7f, -5.2f, 20.9f, 10}, TextureFormat::RGB24);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->width(), 20);
    EXPECT_EQ(moved->image().At(0, 0), (Color32{50 + 10 - 10, 40 - 5 - 5, 7, 255}));

    // The block would start at 50 + 40 - 25 = 65 and reach 115 on a texture 100 wide. The result
    // is null, not a narrower picture.
    EXPECT_EQ(capture->TrimTexture2D(*base, Engine::Rect{40, 0, 50, 40}, TextureFormat::RGBA32), nullptr)
        << "a block leaving the texture is refused";
    EXPECT_EQ(capture->TrimTexture2D(*base, Engine::Rect{0, 0, 0, 40}, TextureFormat::RGBA32), nullptr);
}

TEST(ImageCaptureMerge, LaysTheAdditivePixelsOverByTheirAlpha) {
    Engine::Runtime rt;
    Texture2D base(2, 1), add(2, 1);
    base.SetPixels32({{200, 100, 0, 255}, {10, 20, 30, 40}});
    add.SetPixels32({{0, 0, 255, 0}, {110, 120, 130, 255}});
    auto merged = ImageCaptureManager::Instance()->MergeTexture(base, add);
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->format(), TextureFormat::ARGB32);
    EXPECT_EQ(merged->image().At(0, 0), (Color32{200, 100, 0, 255})) << "a clear pixel leaves the base";
    EXPECT_EQ(merged->image().At(1, 0), (Color32{110, 120, 130, 255})) << "an opaque pixel replaces it";

    Texture2D half(1, 1), over(1, 1);
    // The weight of the upper pixel is a = 128 / 255, about 0.502. Red becomes 100 × 0.498 + 200 ×
    // 0.502, about 150, and alpha 127 + 64 = 191, so an opaque base does not stay opaque.
    half.SetPixels32({{100, 0, 0, 255}});
    over.SetPixels32({{200, 0, 0, 128}});
    auto mixed = ImageCaptureManager::Instance()->MergeTexture(half, over);
    EXPECT_EQ(mixed->image().At(0, 0), (Color32{150, 0, 0, 191}));  // alpha blends too: 255 × (1 - a) + 128 × a

    // Both textures must have the same size; 2 by 1 with 3 by 1 gives null.
    Texture2D other(3, 1);
    EXPECT_EQ(ImageCaptureManager::Instance()->MergeTexture(base, other), nullptr);
}

TEST(ImageCaptureCamera, ReadsTheCamerasPictureAndTheScreen) {
    Engine::Runtime rt;
    rt.StartFirstScene("Capture");
    auto* capture = ImageCaptureManager::Instance();
    auto* camGo = Engine::GameObject::Create("Camera");
    auto* camera = camGo->AddComponent<Engine::Camera>();
    camera->SetClearFlags(Engine::CameraClearFlags::SolidColor);
    camera->SetBackgroundColor({0.2f, 0.6f, 0.4f, 1});
    EXPECT_EQ(capture->CaptureTexture2D(camera, 64, 32, TextureFormat::RGBA32), nullptr) << "no surface, no picture";

    std::string error;
    auto surface = Engine::Graphics::OpenOffscreen(rt, {160, 90, 0}, error);
    if (!surface) TARN_SKIP_WITHOUT_OFFSCREEN("no offscreen drawing here: " << error);
    // The picture has the size asked for, not the 160 by 90 of the surface.
    auto picture = capture->CaptureTexture2D(camera, 64, 32, TextureFormat::RGBA32);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width(), 64);
    Color32 c = picture->image().At(10, 10);
    // The background's 0.2, 0.6 and 0.4 times 255 are 51, 153 and 102; the tolerance allows for
    // rounding while drawing.
    EXPECT_NEAR(c.r, 51, 2);
    EXPECT_NEAR(c.g, 153, 2);
    EXPECT_NEAR(c.b, 102, 2);
    EXPECT_EQ(camera->targetTexture(), nullptr) << "the camera draws to the screen again";

    // This overload takes no camera and returns a task, whose result is read only after the step
    // has completed it. Its picture has the surface's size, and the green of 153 at its middle is
    // the camera's background.
    auto task = capture->CaptureTexture2D(TextureFormat::RGB24);
    EXPECT_FALSE(task.IsCompleted()) << "the screen is read one frame later";
    rt.Step(1 / 60.f);
    ASSERT_TRUE(task.IsCompleted());
    auto screen = task.Result();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->width(), 160);
    EXPECT_EQ(screen->height(), 90);
    Color32 s = screen->image().At(80, 45);
    EXPECT_NEAR(s.g, 153, 2);
}
