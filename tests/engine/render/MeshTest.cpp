#include <gtest/gtest.h>

#include "tarn/engine/content/ComponentRegistry.h"
#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/render/Image.h"
#include "tarn/engine/render/Mesh.h"
#include "tarn/engine/render/Register.h"
#include "tarn/engine/render/Renderer.h"
#include "tarn/engine/render/Texture2D.h"

namespace {

using namespace Engine;

struct PrimitiveCase {
    PrimitiveType type;
    // The expected extent of the bounds. A zero in y or z also marks the shape as flat for the
    // winding check.
    Vector3 size;
};

TEST(Mesh, PrimitivesHaveTheirConventionalSizesAndFaceOutwards) {
    const PrimitiveCase cases[] = {
        {PrimitiveType::Box, {1, 1, 1}},      {PrimitiveType::Sphere, {1, 1, 1}}, {PrimitiveType::Cylinder, {1, 2, 1}},
        {PrimitiveType::Capsule, {1, 2, 1}},  {PrimitiveType::Plane, {10, 0, 10}}, {PrimitiveType::Cone, {1, 1, 1}},
        {PrimitiveType::Quad, {1, 1, 0}},     {PrimitiveType::RoundedBox, {1, 1, 1}},
    };
    for (const auto& c : cases) {
        auto m = Mesh::Primitive(c.type);
        SCOPED_TRACE(Mesh::PrimitiveName(c.type));
        EXPECT_GT(m->triangleCount(), 0);
        EXPECT_LT(m->triangleCount(), 800);  // low-poly budget
        EXPECT_NEAR(glm::distance(m->bounds().size(), c.size), 0.f, 1e-4f);
        EXPECT_NEAR(glm::length(m->bounds().center), 0.f, 1e-4f);
        // Face culling draws a triangle only from the side its winding faces: every triangle must
        // face away from the centre (all these shapes are convex), or along the normal if flat.
        const auto& v = m->vertices();
        const auto& n = m->normals();
        const auto& t = m->triangles();
        int inward = 0;
        for (std::size_t i = 0; i < t.size(); i += 3) {
            Vector3 a = v[t[i]], b = v[t[i + 1]], d = v[t[i + 2]];
            Vector3 face = glm::cross(b - a, d - a);
            // The centroid serves as the outward direction because the shapes are centred on the
            // origin, as checked above: on a box's +X side it has x = 0.5. A flat shape's centroid
            // lies in its own plane and would give a dot product of 0, so its vertex normal is
            // used.
            Vector3 out = c.size.y == 0 || c.size.z == 0 ? n[t[i]] : (a + b + d) / 3.f;
            // Zero counts as a failure too, which also catches triangles with no area.
            if (glm::dot(face, out) <= 0) ++inward;
        }
        EXPECT_EQ(inward, 0);
    }
    // Asking twice must give the same mesh object, not an equal copy; the renderer field test
    // below compares by that identity.
    EXPECT_EQ(Mesh::Primitive(PrimitiveType::Box), Mesh::Primitive(PrimitiveType::Box));
}

TEST(Mesh, BadTrianglesAreRejectedAndTheMeshIsKept) {
    Mesh m;
    m.SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    ASSERT_TRUE(m.SetTriangles({0, 1, 2}));
    // Three vertices allow indices 0 to 2, so 3 is out of range. The next list has two indices,
    // which is not a whole triangle.
    EXPECT_FALSE(m.SetTriangles({0, 1, 3}));
    EXPECT_FALSE(m.SetTriangles({0, 1}));
    EXPECT_EQ(m.triangleCount(), 1);
}

TEST(Mesh, ShapeFromPartsCombinesPlacedPrimitives) {
    std::string error;
    auto doc = nlohmann::json::parse(R"({"name": "Tree", "parts": [
        {"primitive": "Cylinder", "position": [0, 0.5, 0], "scale": [0.3, 0.5, 0.3]},
        {"primitive": "Cone", "position": [0, 1.75, 0], "scale": [1.4, 1.5, 1.4]}]})");
    auto tree = Mesh::FromJson(doc, error);
    ASSERT_TRUE(tree) << error;
    EXPECT_EQ(tree->triangleCount(), Mesh::Primitive(PrimitiveType::Cylinder)->triangleCount() +
                                         Mesh::Primitive(PrimitiveType::Cone)->triangleCount());
    // The cylinder is 2 tall, scaled by 0.5 and centred at 0.5, so it spans y from 0 to 1. The
    // cone is 1 tall, scaled by 1.5 and centred at 1.75, so it spans 1 to 2.5. Its scale of 1.4
    // sets the width.
    EXPECT_NEAR(tree->bounds().min().y, 0.f, 1e-4f);
    EXPECT_NEAR(tree->bounds().max().y, 2.5f, 1e-4f);
    EXPECT_NEAR(tree->bounds().size().x, 1.4f, 1e-4f);

    // In turn: no parts, an unknown shape, a misspelt key and a document that is not an object.
    const char* bad[] = {R"({"parts": []})", R"({"parts": [{"primitive": "Teapot"}]})", R"({"primitiv": "Box"})",
                         R"([1, 2])"};
    for (const char* text : bad) {
        // Cleared each time so that a message from the previous case cannot satisfy the check.
        error.clear();
        EXPECT_FALSE(Mesh::FromJson(nlohmann::json::parse(text), error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

TEST(Mesh, RendererFieldsNameBuiltInShapesWithoutFiles) {
    Runtime rt;
    // Comes before the registry is asked for a component by name.
    RegisterRenderComponents();
    auto* go = GameObject::Create("Shape");
    std::string error;
    auto* c = ComponentRegistry::Instance().Create(*go, "MeshRenderer", nlohmann::json{{"mesh", "Primitive/Capsule"}}, error);
    ASSERT_TRUE(c) << error;
    auto* r = dynamic_cast<MeshRenderer*>(c);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->mesh(), Mesh::Primitive(PrimitiveType::Capsule));
    // The field must be written back as the name it was read from, not as vertex data.
    EXPECT_EQ(ComponentRegistry::Instance().FieldsToJson(*r)["mesh"], "Primitive/Capsule");
    EXPECT_FALSE(ComponentRegistry::Instance().Create(*go, "MeshRenderer", nlohmann::json{{"mesh", "Primitive/Teapot"}}, error));
    EXPECT_NE(error.find("Teapot"), std::string::npos);
}

TEST(Image, PngKeepsPixelsAndOrientation) {
    Image img(3, 2);
    // Row 0 is the bottom here, while PNG stores the top row first. Marking two opposite corners
    // with different colours and alpha makes a one-way flip or a lost alpha channel visible.
    img.Set(0, 0, {255, 0, 0, 255});    // bottom-left
    img.Set(2, 1, {0, 0, 255, 128});    // top-right
    auto png = img.EncodePng();
    Image back;
    ASSERT_TRUE(Image::Decode(png.data(), png.size(), back));
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.height, 2);
    EXPECT_EQ(back.rgba, img.rgba);
}

// Damaged PNG files are checked before the decoder sees them: a chunk claiming more bytes than the
// file holds is refused (the decoder would first grow a buffer to that size); an empty IDAT chunk
// before the data is harmless and read past.
TEST(Image, PngChunksAreCheckedBeforeDecoding) {
    Image img(3, 2);
    img.Set(1, 1, {10, 20, 30, 255});
    const auto png = img.EncodePng();
    const std::size_t firstAfterHeader = 8 + 25;  // signature, IHDR
    ASSERT_EQ(std::string(png.begin() + firstAfterHeader + 4, png.begin() + firstAfterHeader + 8), "IDAT");

    auto withEmptyIdat = png;
    const std::uint8_t empty[12] = {0, 0, 0, 0, 'I', 'D', 'A', 'T', 0x35, 0xaf, 0x06, 0x1e};
    withEmptyIdat.insert(withEmptyIdat.begin() + firstAfterHeader, empty, empty + 12);
    Image back;
    std::string error;
    ASSERT_TRUE(Image::Decode(withEmptyIdat.data(), withEmptyIdat.size(), back, &error)) << error;
    EXPECT_EQ(back.rgba, img.rgba);

    auto tooLong = png;
    tooLong[firstAfterHeader] = 0x7f;  // the IDAT chunk claims two gigabytes
    EXPECT_FALSE(Image::Decode(tooLong.data(), tooLong.size(), back, &error));
    EXPECT_NE(error.find("a chunk runs past the end of the file"), std::string::npos) << error;
}

// The JPEG decoder's Huffman tables hold 256 codes and it never checks the counts it is given.
TEST(Image, JpegHuffmanTablesOfMoreThan256CodesAreRefused) {
    std::vector<std::uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xC4, 0x00, 0x13, 0x00};
    jpeg.insert(jpeg.end(), 16, 0x20);  // 16 x 32 = 512 codes
    Image back;
    std::string error;
    EXPECT_FALSE(Image::Decode(jpeg.data(), jpeg.size(), back, &error));
    EXPECT_NE(error.find("more than 256 codes"), std::string::npos) << error;
}

// A header alone can claim a picture of gigabytes; such images are refused before any allocation.
TEST(Image, ImagesBeyond8192By8192PixelsAreRefused) {
    // A 24-byte JPEG whose frame header says 31297 x 10239 (the decoder would take 1.3 GB).
    const std::vector<std::uint8_t> jpeg = {0xff, 0xd8, 0xff, 0xc1, 0x00, 0x0b, 0x08, 0x27, 0xff, 0x7a, 0x41, 0x01,
                                            0x14, 0x31, 0x00, 0xff, 0xff, 0xff, 0xd9, 0xff, 0xff, 0x03, 0x68, 0x00};
    Image back;
    std::string error;
    EXPECT_FALSE(Image::Decode(jpeg.data(), jpeg.size(), back, &error));
    EXPECT_NE(error.find("31297x10239 pixels, more than 8192x8192"), std::string::npos) << error;
}

TEST(Texture2D, LoadImageTakesTheImageSizeAndRejectsNonImages) {
    Image src(5, 4);
    src.Set(1, 1, {10, 20, 30, 255});
    auto png = src.EncodePng();
    Texture2D tex(2, 3, TextureFormat::RGB24);
    ASSERT_TRUE(tex.LoadImage(png));
    EXPECT_EQ(tex.width(), 5);
    EXPECT_EQ(tex.height(), 4);
    EXPECT_EQ(Color32::From(tex.GetPixel(1, 1)), (Color32{10, 20, 30, 255}));
    EXPECT_EQ(Color32::From(tex.GetPixel(0, 0)).a, 255);  // RGB24 keeps no alpha
    std::string error;
    std::vector<std::uint8_t> junk(100, 7);
    // The failed load must leave the 5 by 4 image in place, as the width check below confirms.
    EXPECT_FALSE(tex.LoadImage(junk, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(tex.width(), 5);
    // Three colours cannot fill 5 * 4 = 20 pixels, so the call is refused.
    EXPECT_FALSE(tex.SetPixels32(std::vector<Color32>(3)));
}

}  // namespace
