/*
 * Loads the interface pictures from their JSON descriptions and checks the pixels, borders and
 * error messages that come out. The first test paints every file in the sprite directory and
 * measures how much of it is opaque or half covered. The second feeds in broken descriptions and
 * expects a message naming the faulty field. The last one follows a picture from loading to
 * drawing, to show that its pixels are made late and its measurements early.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/render/Texture2D.h"
#include "tarn/engine/ui/Canvas.h"
#include "tarn/engine/ui/Image.h"
#include "tarn/engine/ui/RectTransform.h"
#include "tarn/engine/ui/Sprite.h"
#include "tarn/engine/ui/UiSystem.h"
#include "tarn/engine/ui/VectorSprite.h"

using namespace Engine;

namespace {
const std::string kSprites = std::string(TARN_SOURCE_DIR) + "/content/ui/sprites";

float Alpha(const Sprite& s, int x, int y) { return s.texture()->GetPixel(x, y).a; }
}  // namespace

TEST(VectorSpriteTest, EveryUiPictureDrawsWithSmoothEdges) {
    std::filesystem::create_directories(std::string(TARN_BINARY_DIR) + "/ui-sprites");
    int count = 0;
    // Every entry in the directory has to load as a picture, so a file of another kind placed
    // there fails the test.
    for (auto& entry : std::filesystem::directory_iterator(kSprites)) {
        std::string error;
        auto sprite = VectorSprite::LoadFile(entry.path().string(), error);
        ASSERT_TRUE(sprite) << entry.path() << ": " << error;
        const Texture2D& t = *sprite->texture();
        // Pixels between the two limits are the half covered ones that smooth an edge. Those at or
        // below 0.01 count as empty and go into neither sum.
        int opaque = 0, partial = 0;
        for (int y = 0; y < t.height(); ++y)
            for (int x = 0; x < t.width(); ++x) {
                float a = t.GetPixel(x, y).a;
                opaque += a > 0.99f;
                partial += a > 0.01f && a < 0.99f;
            }
        EXPECT_GT(opaque, t.width() * t.height() / 10) << entry.path();
        // A picture that is opaque everywhere has no edge to smooth, so it is let off this check.
        if (opaque < t.width() * t.height()) EXPECT_GT(partial, 0) << entry.path() << " has hard edges";
        // Looked at by hand: the pictures are written next to the build.
        t.image().WritePng(std::string(TARN_BINARY_DIR) + "/ui-sprites/" + entry.path().stem().stem().string() + ".png");
        ++count;
    }
    // Without a lower limit, an empty directory would run the loop zero times and pass.
    EXPECT_GE(count, 8);

    std::string error;
    auto icon = VectorSprite::LoadFile(kSprites + "/bill.sprite.json", error);
    ASSERT_TRUE(icon) << error;
    EXPECT_LT(Alpha(*icon, 0, 0), 0.01f) << "icons stand free of a background";
    EXPECT_GT(Alpha(*icon, 64, 58), 0.99f);
    auto panel = VectorSprite::LoadFile(kSprites + "/panel.sprite.json", error);
    ASSERT_TRUE(panel) << error;
    EXPECT_EQ(panel->border(), Vector4(20, 20, 20, 20));
    EXPECT_EQ(panel->uv(), Vector4(0, 0, 1, 1));
    EXPECT_LT(Alpha(*panel, 0, 0), 0.5f) << "rounded corner";
    EXPECT_GT(Alpha(*panel, 32, 32), 0.99f);
}

TEST(VectorSpriteTest, BadDescriptionsSayWhatIsWrong) {
    // json must be well-formed, since it is parsed before FromJson sees it; only its content is
    // wrong. expected is a part of the message, and for a shape it includes the index, as in
    // shapes[0].fill.
    struct Case {
        const char* json;
        const char* expected;
    };
    const Case cases[] = {
        {R"({"shapes": []})", "size"},
        {R"({"size": [0, 10], "shapes": []})", "size"},
        {R"({"size": [99999, 10], "shapes": []})", "size"},
        {R"({"size": [8, 8]})", "shapes"},
        {R"({"size": [8, 8], "shapes": [{"type": "star"}]})", "shapes[0].type"},
        {R"({"size": [8, 8], "shapes": [{"type": "ellipse", "rect": [0, 0, 8], "fill": "red"}]})", "shapes[0].rect"},
        {R"({"size": [8, 8], "shapes": [{"type": "ellipse", "rect": [0, 0, 8, 8], "fill": "reddish"}]})", "shapes[0].fill"},
        {R"({"size": [8, 8], "shapes": [{"type": "polygon", "points": [[0, 0], [1, 1]], "fill": "red"}]})", "shapes[0].points"},
        // Wrong types and numbers beyond a float are errors, not exceptions or undefined conversions.
        {R"({"size": [8, 8], "shapes": [{"type": "roundedRect", "rect": [0, 0, 8, 8], "radius": [1, 2], "fill": "red"}]})",
         "shapes[0].radius: expected a number"},
        {R"({"size": [8, 8], "shapes": [{"type": "ellipse", "rect": [0, 0, 8, 8], "fill": "red", "opacity": "half"}]})",
         "shapes[0].opacity"},
        {R"({"size": [8, 8], "shapes": [{"type": "text", "text": "a", "center": [1, 1], "size": 1e300}]})", "shapes[0].size"},
        {R"({"size": [1e300, 8], "shapes": []})", "size"},
        {R"({"size": [8, 8], "shapes": [], "pixelsPerUnit": {}})", "pixelsPerUnit"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(VectorSprite::FromJson(nlohmann::json::parse(c.json), "x", error)) << c.json;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.json << " -> " << error;
    }
    // Sprites must lie inside their texture.
    auto tex = std::make_shared<Texture2D>(16, 16);
    // The rectangle starts at x 8 and is 16 wide, so it would end at 24 in a texture of 16. The
    // next one ends at exactly 16 in both directions, which is still inside.
    EXPECT_FALSE(Sprite::Create(tex, {8, 8, 16, 4}, {0.5f, 0.5f}));
    EXPECT_TRUE(Sprite::Create(tex, {8, 8, 8, 8}, {0.5f, 0.5f}));
}

// The order of the checks matters. The first test reads painted pixels through texture() without
// drawing anything, so reading alpha early here could hide whether BuildDrawData did the painting.
// The deferred flag is therefore checked before Alpha is called.
TEST(VectorSpriteTest, PaintedWhenFirstDrawnNeverInARunThatDoesNotDraw) {
    Runtime rt;
    rt.StartFirstScene("Test");
    Screen::SetPlatformSize(800, 600);
    std::string error;
    auto panel = VectorSprite::LoadFile(kSprites + "/panel.sprite.json", error);
    ASSERT_TRUE(panel) << error;
    EXPECT_TRUE(panel->pixelsDeferred());
    // Size, borders and texture coordinates are known before any pixel is made.
    EXPECT_GT(panel->rect().width, 0);
    EXPECT_EQ(panel->border(), Vector4(20, 20, 20, 20));

    auto* root = RectTransform::Create("Canvas");
    root->gameObject()->AddComponent<Canvas>();
    auto* r = RectTransform::Create("Panel", root);
    r->SetSizeDelta({200, 100});
    auto* image = r->gameObject()->AddComponent<UI::Image>();
    image->SetSprite(panel);
    image->SetType(UI::Image::Type::Sliced);
    rt.StepFrames(5);
    EXPECT_TRUE(panel->pixelsDeferred()) << "a headless run without a surface draws nothing";

    // Building the draw data by hand stands in for a frame that draws, and needs no surface.
    UI::UiSystem::Get().BuildDrawData();
    EXPECT_FALSE(panel->pixelsDeferred());
    EXPECT_GT(Alpha(*panel, 32, 32), 0.99f);
}
