/*
 * Exercises the asset catalogue on a temporary content folder: an address leads to a file, and a
 * load turns that file into a typed object that later loads share until it is released or dropped.
 * The fixture writes the folder and registers a loader, then starts a runtime on it. Tests that
 * add a catalogue file later call ReloadCatalogue before using its addresses. Asynchronous loads
 * finish while the test steps the runtime, so each test decides in which frame that can happen.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "ContentTestUtil.h"
#include "tarn/engine/content/Assets.h"
#include "tarn/engine/content/Template.h"
#include "tarn/engine/core/Runtime.h"

using namespace Engine;

namespace {

// The start-up object list: a configuration asset holding templates by address.
struct InitializeObjectData {
    // The JSON written by the fixture leaves this key out, so finding true after a load shows that
    // an absent field keeps its default.
    bool IsLoad = true;
    // In JSON each element is an address string. Shared pointers let two equal addresses end up at
    // one template.
    std::vector<std::shared_ptr<Template>> InitializeObjectList;
    template <class V>
    void VisitFields(V& v) {
        v("IsLoad", IsLoad);
        v("InitializeObjectList", InitializeObjectList);
    }
};

// A type that comes from its own loader, as audio clips and textures do.
struct TextClip {
    // Keeps the path the loader was given, so a test can check how the address was resolved.
    std::string file;
    std::string text;
};

class AssetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The order of the catalogue file names matters: a later test adds c_more.json with
        // another file for "Shared" and expects the entry from this one to win.
        content.Write("catalog/a_common.json", R"({
            "ConfigAsset/Common/Initialize Object Data": "config/InitializeObjectData.json",
            "Templates/Manager": "templates/Manager.json",
            "Shared": "first.json"
        })");
        // "Sound/SE/missing" has an entry but no file, which keeps the case of an absent file
        // apart from that of an unknown address.
        content.Write("catalog/b_sound.json", R"({
            "Sound/SE/bill": "Sound/SE/bill.txt",
            "Sound/SE/missing": "Sound/SE/missing.txt"
        })");
        // Must be passed over without a message, since the merge test counts exactly two errors.
        content.Write("catalog/notes.txt", "not a catalogue");
        content.Write("config/InitializeObjectData.json",
                      R"({"InitializeObjectList": ["Templates/Manager", "Templates/Manager"]})");
        content.Write("templates/Manager.json", R"({"name": "Manager"})");
        content.Write("Sound/SE/bill.txt", "ring");
        Assets::RegisterLoader<TextClip>([](const std::string& file, std::string& error) -> std::shared_ptr<TextClip> {
            std::ifstream in(file);
            std::string text((std::istreambuf_iterator<char>(in)), {});
            // A file that cannot be opened would also give empty text, but the tests expect "file
            // not found" for it, so absence has to be noticed before the loader runs.
            if (text.empty()) {
                error = "empty clip";
                return nullptr;
            }
            return std::make_shared<TextClip>(TextClip{file, text});
        });
        RuntimeOptions options;
        options.contentPath = content.root();
        rt = std::make_unique<Runtime>(options);
        rt->StartFirstScene("Test");
    }

    // Declared before the runtime so that it is destroyed after it: the folder outlives everything
    // that reads from it.
    ContentTest::TempContent content;
    std::unique_ptr<Runtime> rt;
};

}  // namespace

TEST_F(AssetsTest, CatalogueFilesAreMergedAndBadEntriesAreReportedNotUsed) {
    content.Write("catalog/c_more.json", R"({"Shared": "second.json", "Escape": "../outside.json"})");
    Assets::ReloadCatalogue();
    // The capture starts after ReloadCatalogue and still sees both errors, so the files are read
    // at the next query, here Addresses().
    ContentTest::LogCapture log;
    auto addresses = Assets::Addresses();
    EXPECT_EQ(addresses, (std::vector<std::string>{"ConfigAsset/Common/Initialize Object Data", "Shared",
                                                   "Sound/SE/bill", "Sound/SE/missing", "Templates/Manager"}));
    // One line for the conflicting address (the first file wins), one for the escaping path.
    ASSERT_EQ(log.errors.size(), 2u);
    // Joined because the order of the two messages is not part of what is checked.
    std::string all = log.errors[0] + "\n" + log.errors[1];
    EXPECT_NE(all.find("address \"Shared\" is already given to \"first.json\""), std::string::npos) << all;
    EXPECT_NE(all.find("a_common.json"), std::string::npos) << all;
    EXPECT_NE(all.find("c_more.json"), std::string::npos) << all;
    EXPECT_NE(all.find("\"Escape\": path \"../outside.json\" leaves its folder"), std::string::npos) << all;
    std::string file, error;
    ASSERT_TRUE(Assets::FileOf("Shared", file, error));
    // No first.json is ever written, so FileOf answers from the catalogue without needing the
    // file.
    EXPECT_EQ(file, content.root() + "/first.json");
    EXPECT_FALSE(Assets::Exists("Escape"));
}

TEST_F(AssetsTest, ConfigurationAssetLoadsItsTemplatesAndIsCachedUntilReleased) {
    std::string error;
    auto data = Assets::Load<InitializeObjectData>("ConfigAsset/Common/Initialize Object Data", error);
    ASSERT_TRUE(data) << error;
    EXPECT_TRUE(data->IsLoad);
    ASSERT_EQ(data->InitializeObjectList.size(), 2u);
    ASSERT_TRUE(data->InitializeObjectList[0]);
    // One parsed template serves both entries and later loads.
    EXPECT_EQ(data->InitializeObjectList[0], data->InitializeObjectList[1]);
    // These compare pointers, not contents: a second parse of the same file would fail here.
    EXPECT_EQ(data->InitializeObjectList[0], Assets::Load<Template>("Templates/Manager"));
    EXPECT_EQ(data, Assets::Load<InitializeObjectData>("ConfigAsset/Common/Initialize Object Data"));
    // A template reference is written back as its address, not as the template's contents.
    EXPECT_EQ(ToJson(*data)["InitializeObjectList"], nlohmann::json::array({"Templates/Manager", "Templates/Manager"}));

    GameObject* manager = Instantiate(*data->InitializeObjectList[0]);
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->Name(), "Manager");

    Assets::Release("ConfigAsset/Common/Initialize Object Data");
    auto again = Assets::Load<InitializeObjectData>("ConfigAsset/Common/Initialize Object Data");
    // The old object is still held by data, so the new one cannot reuse its memory and a different
    // pointer proves a fresh load.
    EXPECT_NE(again, data);
    EXPECT_EQ(again->InitializeObjectList[0], data->InitializeObjectList[0]);  // the template was not released
}

TEST_F(AssetsTest, RegisteredLoadersMakeTheirTypesAndErrorsNameTheFile) {
    std::string error;
    auto clip = Assets::Load<TextClip>("Sound/SE/bill", error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->text, "ring");
    EXPECT_EQ(clip->file, content.root() + "/Sound/SE/bill.txt");

    EXPECT_FALSE(Assets::Load<TextClip>("Sound/SE/missing", error));
    EXPECT_EQ(error, content.root() + "/Sound/SE/missing.txt: file not found");
    // The file now exists, so the same address gets as far as the loader. This also shows that the
    // earlier failure was not remembered.
    content.Write("Sound/SE/missing.txt", "");
    EXPECT_FALSE(Assets::Load<TextClip>("Sound/SE/missing", error));
    EXPECT_EQ(error, content.root() + "/Sound/SE/missing.txt: empty clip");
    EXPECT_FALSE(Assets::Load<TextClip>("Sound/SE/nothing", error));
    EXPECT_EQ(error, "no asset at address \"Sound/SE/nothing\"");

    // The one-line form logs exactly once.
    ContentTest::LogCapture log;
    EXPECT_FALSE(Assets::Load<TextClip>("Sound/SE/nothing"));
    EXPECT_EQ(log.errors.size(), 1u);
}

TEST_F(AssetsTest, AsyncLoadsCompleteOnALaterFrameNeverDuringTheCall) {
    // Even a cached asset is delivered later, as an asynchronous asset system would.
    auto cached = Assets::Load<Template>("Templates/Manager");
    auto request = Assets::LoadAsync<Template>("Templates/Manager");
    auto failing = Assets::LoadAsync<TextClip>("Sound/SE/missing");
    int calls = 0;
    // The callback refers to locals of this test, so they have to live until the step that runs
    // it.
    request->Then([&](const std::shared_ptr<Template>& t, const std::string& error) {
        ++calls;
        EXPECT_EQ(t, cached);
        EXPECT_TRUE(error.empty());
    });
    EXPECT_FALSE(request->isDone());
    EXPECT_EQ(calls, 0);

    rt->Step(1 / 60.f);
    EXPECT_TRUE(request->isDone());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(request->asset(), cached);
    // A failed load also counts as done; failed() tells the two outcomes apart.
    EXPECT_TRUE(failing->isDone());
    EXPECT_TRUE(failing->failed());
    EXPECT_EQ(failing->asset(), nullptr);
    EXPECT_NE(failing->error().find("file not found"), std::string::npos);

    // A load started during a frame, even before the loads of that frame ran, waits for the next.
    struct Starter : Component {
        std::shared_ptr<AssetRequest<TextClip>> request;
        long startFrame = 0;
        void Update() override {
            // Later frames must not start a second load, or startFrame would move and the frame
            // comparison below would lose its meaning.
            if (request) return;
            request = Assets::LoadAsync<TextClip>("Sound/SE/bill");
            startFrame = Time::frameCount();
        }
    };
    auto* starter = GameObject::Create("Starter")->AddComponent<Starter>();
    long doneFrame = -1;
    // Runs Update once, which starts the load; the request must still be open when this frame
    // ends.
    rt->Step(1 / 60.f);
    ASSERT_TRUE(starter->request);
    starter->request->OnCompleted([&](AsyncOperation&) { doneFrame = Time::frameCount(); });
    EXPECT_FALSE(starter->request->isDone());
    rt->Step(1 / 60.f);
    // If the load starts in frame 7, its callback has to run in frame 8.
    EXPECT_EQ(doneFrame, starter->startFrame + 1);
    EXPECT_EQ(starter->request->asset()->text, "ring");
}

TEST_F(AssetsTest, AnAsyncLoadOfAFileStillArrivingWaitsForItAndOthersDoNot) {
    // The music comes after the start: its load waits for the file instead of failing, and
    // loads of other files go on meanwhile.
    Assets::MarkArriving("Sound/SE/missing.txt");
    // Requested after the file was marked as arriving; without the mark this load would fail like
    // the one in the test above.
    auto late = Assets::LoadAsync<TextClip>("Sound/SE/missing");
    auto other = Assets::LoadAsync<TextClip>("Sound/SE/bill");
    for (int i = 0; i < 5; ++i) rt->Step(1 / 60.f);
    EXPECT_TRUE(other->isDone());
    EXPECT_FALSE(late->isDone());

    // Written before MarkArrived, because the waiting load reads the file in the next step.
    content.Write("Sound/SE/missing.txt", "late ring");
    Assets::MarkArrived("Sound/SE/missing.txt");
    rt->Step(1 / 60.f);
    ASSERT_TRUE(late->isDone());
    ASSERT_TRUE(late->asset());
    EXPECT_EQ(late->asset()->text, "late ring");

    // A file that never came (the fetch failed) fails its waiting load as a missing file does.
    content.Write("catalog/c_late.json", R"({"Sound/SE/never": "Sound/SE/never.txt"})");
    Assets::ReloadCatalogue();
    Assets::MarkArriving("Sound/SE/never.txt");
    auto never = Assets::LoadAsync<TextClip>("Sound/SE/never");
    rt->Step(1 / 60.f);
    rt->Step(1 / 60.f);
    EXPECT_FALSE(never->isDone());
    // Nothing was written for this address, so ending the wait lets the load run into the absent
    // file.
    Assets::MarkArrived("Sound/SE/never.txt");
    rt->Step(1 / 60.f);
    ASSERT_TRUE(never->isDone());
    EXPECT_TRUE(never->failed());
}

TEST_F(AssetsTest, UnloadUnusedDropsOnlyWhatNobodyHolds) {
    auto held = Assets::Load<Template>("Templates/Manager");
    // Only a weak pointer is kept, so after this statement the cache alone owns the object.
    std::weak_ptr<InitializeObjectData> dropped = Assets::Load<InitializeObjectData>("ConfigAsset/Common/Initialize Object Data");
    EXPECT_FALSE(dropped.expired());
    Assets::UnloadUnused();
    EXPECT_TRUE(dropped.expired());
    EXPECT_EQ(held, Assets::Load<Template>("Templates/Manager"));
}
