/*
 * Loads the demo's real content by address and checks that materials, templates and mesh files
 * arrive with the parts they refer to. The fixture registers the render components and installs
 * the content folder before each test. Loads report failure through a null result and an error
 * text, which the asserts print.
 */
#include <gtest/gtest.h>

#include "tarn/engine/content/Assets.h"
#include "tarn/engine/content/Content.h"
#include "tarn/engine/content/Template.h"
#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/render/Light.h"
#include "tarn/engine/render/Material.h"
#include "tarn/engine/render/Register.h"
#include "tarn/engine/render/Renderer.h"

namespace {

using namespace Engine;

// The demo's content is data like the game's: its catalogue, materials, textures, mesh files and
// templates load through the content module with the render module's loaders.
class SampleContent : public ::testing::Test {
protected:
    // Registration comes before any load, because the templates create render components such as
    // MeshRenderer and BlobShadow.
    void SetUp() override {
        RegisterRenderComponents();
        // The path starts at the source tree given by the build, not at the working directory.
        Content::Install(rt, std::string(TARN_SOURCE_DIR) + "/content/demo");
    }
    Runtime rt;
};

TEST_F(SampleContent, MaterialWithATextureLoadsBothByAddress) {
    std::string error;
    auto m = Assets::Load<Material>("Demo/Materials/Checker", error);
    ASSERT_TRUE(m) << error;
    // The test never loads the texture itself; it must come with the material. The assert is fatal
    // because the next line dereferences it.
    ASSERT_TRUE(m->mainTexture());
    EXPECT_EQ(m->mainTexture()->width(), 64);
    EXPECT_TRUE(m->doubleSided());
    auto glass = Assets::Load<Material>("Demo/Materials/Bubble", error);
    ASSERT_TRUE(glass) << error;
    EXPECT_TRUE(glass->isTransparent());
}

TEST_F(SampleContent, TemplatesOfPartsInstantiateWithTheirLooks) {
    struct Case {
        const char* address;
        int renderers;
    };
    // The counts are renderers in the whole instance. The mushroom has one because its parts are
    // merged in a single mesh file, while the house keeps six separate ones.
    for (Case c : {Case{"Demo/Templates/House", 6}, Case{"Demo/Templates/Tree", 3}, Case{"Demo/Templates/Mushroom", 1}}) {
        std::string error;
        auto t = Assets::Load<Template>(c.address, error);
        ASSERT_TRUE(t) << error;
        GameObject* go = nullptr;
        // Fatal on failure, since go starts null and is dereferenced below.
        ASSERT_TRUE(TryInstantiate(*t, nullptr, go, error)) << error;
        auto renderers = go->GetComponentsInChildren<MeshRenderer>();
        EXPECT_EQ(static_cast<int>(renderers.size()), c.renderers) << c.address;
        for (auto* r : renderers) {
            EXPECT_TRUE(r->mesh()) << c.address;
            EXPECT_TRUE(r->sharedMaterial()) << c.address;
        }
        // The shadow is looked up on the root itself, not among the children as the renderers are.
        EXPECT_TRUE(go->GetComponent<BlobShadow>()) << c.address;
    }
}

TEST_F(SampleContent, MeshFileOfPartsIsOneMesh) {
    std::string error;
    auto mushroom = Assets::Load<Mesh>("Demo/Meshes/Mushroom", error);
    ASSERT_TRUE(mushroom) << error;
    // The sum of one cylinder and one sphere shows that both parts were merged and neither was
    // lost or doubled.
    EXPECT_EQ(mushroom->triangleCount(), Mesh::Primitive(PrimitiveType::Cylinder)->triangleCount() +
                                             Mesh::Primitive(PrimitiveType::Sphere)->triangleCount());
    // The same address gives the same shared mesh, so renderers using it batch together.
    EXPECT_EQ(Assets::Load<Mesh>("Demo/Meshes/Mushroom", error), mushroom);
}

}  // namespace
