/*
 * Checks how assets are found by address, loaded over frames and counted. A small content folder
 * is written to disk and a runtime is started on it; loads then go through the asset manager's
 * stream or through a resource command tied to an owner object. The loader shared by the commands
 * keeps the loaded objects and a reference count per address, and the tests read both directly and
 * through its debug text. Results appear only after frames are stepped, so each test steps before
 * it looks.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tarn/engine/content/ComponentRegistry.h"
#include "tarn/engine/content/Content.h"
#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/task/Task.h"
#include "tarn/game/GameSetup.h"
#include "tarn/game/services/AddressableAssetManager.h"
#include "tarn/game/services/AddressedAssetLoader.h"
#include "tarn/game/services/AssetPath.h"
#include "tarn/game/services/ResourceCommand.h"

using namespace Tarn;

namespace {

// A plain data asset. The name passed to the visitor is the key looked up in the JSON file.
struct Note {
    std::string text;
    template <class V>
    void VisitFields(V& v) { v("text", text); }
};

// A component that can be created from a template. Its id starts at 0, so reading 7 after a load
// shows that the template's fields were applied.
class Marker : public Engine::Component {
public:
    int id = 0;
    template <class V>
    void VisitFields(V& v) { v("id", id); }
};

// A small content folder of its own: one configuration asset and one template.
class AddressableTest : public ::testing::Test {
protected:
    // The files are written before the runtime starts on the folder, and Marker is registered
    // under the type name its template uses before anything loads it. The process id in the folder
    // name keeps test processes running side by side apart.
    void SetUp() override {
        root = std::filesystem::temp_directory_path() / ("tarn-addr-" + std::to_string(::getpid()));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "catalog");
        // Maps each address to a file in the folder. An address not listed here, such as
        // Notes/Missing, fails to load.
        Write("catalog/test.json", R"({"Notes/Hello": "hello.json", "Templates/Marker": "marker.json"})");
        Write("hello.json", R"({"text": "hi"})");
        Write("marker.json", R"({"name": "M", "components": [{"type": "Marker", "fields": {"id": 7}}]})");
        Engine::RuntimeOptions o;
        o.contentPath = root.string();
        rt = std::make_unique<Engine::Runtime>(o);
        Engine::ComponentRegistry::Instance().Register<Marker>("Marker");
        Engine::Content::Install(*rt);
        rt->StartFirstScene("Test");
    }
    void TearDown() override {
        // The runtime goes first, so that nothing is still using the folder when it is deleted.
        rt.reset();
        std::filesystem::remove_all(root);
    }
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the next step reads it.
    void Write(const std::string& rel, const std::string& text) { std::ofstream(root / rel) << text; }

    std::filesystem::path root;
    std::unique_ptr<Engine::Runtime> rt;
};

}  // namespace

TEST(AssetPathTest, AddressFormats) {
    EXPECT_EQ(AssetPath::ConfigAsset::Common("Initialize Object Data"), "ConfigAsset/Common/Initialize Object Data");
    EXPECT_EQ(AssetPath::ConfigAsset::Game("X"), "ConfigAsset/Game/X");
    EXPECT_EQ(AssetPath::Sound::SE("bill"), "Sound/SE/bill");
    EXPECT_EQ(AssetPath::Sound::BGM("BGM"), "Sound/BGM/BGM");
    struct Case { ResourceType type; int n; const char* address; };
    // Numbers are padded with zeros to a width set by the type: 3 becomes 03 for a worker and 7
    // becomes 007 for a crystal, while 1234 is written in full. A type without a folder gives an
    // empty address.
    for (Case c : {Case{ResourceType::Worker, 3, "Templates/Workers/Worker03"},
                   Case{ResourceType::WorkerBase, 12, "Templates/WorkerBases/WorkerBase12"},
                   Case{ResourceType::Crystal, 7, "Templates/Crystals/Crystal007"},
                   Case{ResourceType::World, 1234, "Templates/Worlds/World1234"},
                   Case{ResourceType::None, 5, ""}, Case{static_cast<ResourceType>(9), 5, ""}}) {
        EXPECT_EQ(ResourceCommand<Note>(c.type, c.n).ResourceName(), c.address);
    }
}

TEST_F(AddressableTest, LoadAsObservableIsColdAndCompletesOnALaterFrame) {
    int values = 0, completions = 0;
    auto stream = AddressableAssetManager::LoadAsObservable<Note>("Notes/Hello");
    for (int i = 0; i < 2; ++i) {
        // Each subscription starts its own load, so two of them give two values and two
        // completions. The sum grows only when the note arrived with the right text.
        stream.Subscribe([&](const std::shared_ptr<Note>& n) { values += n && n->text == "hi"; }, {},
                         [&] { ++completions; });
    }
    EXPECT_EQ(values, 0) << "never synchronous";
    rt->StepFrames(2);
    EXPECT_EQ(values, 2);
    EXPECT_EQ(completions, 2);

    bool failed = false;
    std::vector<std::string> errors;
    // Collects error lines only. The sink writes to a local vector by reference, so it is removed
    // again before the test ends.
    const int sink = Engine::Log::AddSink([&](Engine::LogLevel level, std::string_view line) {
        if (level == Engine::LogLevel::Error) errors.emplace_back(line);
    });
    AddressableAssetManager::LoadAsObservable<Note>("Notes/Missing")
        .Subscribe([](const std::shared_ptr<Note>&) {}, [&](Engine::Error) { failed = true; });
    rt->StepFrames(2);
    Engine::Log::RemoveSink(sink);
    EXPECT_TRUE(failed);
    // One error line, in the log's language (English), naming the address.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Failed to load an asset path = Notes/Missing");
}

TEST_F(AddressableTest, ReferenceCountsOfLoadReleaseAndForcedRelease) {
    auto* loader = AddressedAssetLoader::Instance();
    auto* owner = Engine::GameObject::Create("Owner");
    ResourceCommand<Note> note("Notes/Hello");
    // Two loads of one address share one entry, and each adds 1 to its count.
    auto a = note.Load(owner);
    auto b = note.Load(owner);
    rt->StepFrames(3);
    ASSERT_TRUE(a.IsCompleted() && b.IsCompleted());
    EXPECT_EQ(a.Result()->text, "hi");
    EXPECT_EQ(loader->ReferenceCount("Notes/Hello"), 2);
    // A normal release gives back one reference: 2 becomes 1 and the note stays loaded, then the
    // next one reaches 0 and unloads it.
    note.Release(false);
    EXPECT_EQ(loader->ReferenceCount("Notes/Hello"), 1);
    EXPECT_TRUE(loader->IsLoaded("Notes/Hello"));
    note.Release(false);
    EXPECT_FALSE(loader->IsLoaded("Notes/Hello"));

    auto c = note.Load(owner);
    auto d = note.Load(owner);
    rt->StepFrames(3);
    note.Release(true);
    EXPECT_FALSE(loader->IsLoaded("Notes/Hello")) << "forced release drops the object at once";
    EXPECT_EQ(loader->ReferenceCount("Notes/Hello"), 2) << "the count entry stays";
    // Unlike a forced release, this also clears the counts, so the 2 left above becomes 0.
    loader->ReleaseAll();
    EXPECT_EQ(loader->ReferenceCount("Notes/Hello"), 0);

    // Releasing an address that was never loaded must do nothing and leave no entry behind, so the
    // debug text holds just its two headings.
    ResourceCommand<Note>("Never/Loaded").Release(false);
    ResourceCommand<Note>("Never/Loaded").Release(true);
    EXPECT_EQ(loader->GetDebugLogs(), "[LoadedData]\n\n[ReferenceCount]\n");
}

TEST_F(AddressableTest, ComponentLoadsKeepTheirTemplateObjectAndCancelWithTheirOwner) {
    auto* loader = AddressedAssetLoader::Instance();
    auto* owner = Engine::GameObject::Create("Owner");
    auto marker = ResourceCommand<Marker>("Templates/Marker").Load(owner);
    auto note = ResourceCommand<Note>("Notes/Hello").Load(owner);
    rt->StepFrames(3);
    ASSERT_TRUE(marker.IsCompleted());
    EXPECT_EQ(marker.Result()->id, 7);
    EXPECT_FALSE(marker.Result()->gameObject()->activeInHierarchy()) << "kept as a template, not placed in the world";
    EXPECT_EQ(loader->GetDebugLogs(),
              "[LoadedData]\nTemplates/Marker\nNotes/Hello\n\n[ReferenceCount]\nTemplates/Marker : 1\nNotes/Hello : 1\n");

    auto* shortLived = Engine::GameObject::Create("ShortLived");
    auto cancelled = ResourceCommand<Note>("Notes/Hello").Load(shortLived);
    // The owner is destroyed before any frame is stepped, while the load is still waiting. The
    // count of 1 checked below belongs to the first owner's load.
    Engine::Destroy(shortLived);
    rt->StepFrames(3);
    EXPECT_TRUE(cancelled.IsCanceled());
    EXPECT_EQ(loader->ReferenceCount("Notes/Hello"), 1) << "a cancelled load counts nothing";
}
