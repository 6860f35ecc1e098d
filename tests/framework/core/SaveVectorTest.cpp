// Save records written by one build (desktop or browser) are read by the other (see
// CrossBuildVectors.h for writing this build's own vector).
#include <gtest/gtest.h>

#include <set>

#include "tarn/engine/platform/PlayerPrefs.h"
#include "tarn/framework/core/JsonSaveData.h"
#include "tarn/tests/framework/core/CrossBuildVectors.h"
#include "tarn/tests/framework/core/SaveTestSupport.h"

namespace SaveVectors {

// The full type name makes the storage key and the field names go into the JSON, so renaming the
// namespace, the struct or a field puts this type at odds with the committed vectors.
struct Progress : QV::JsonSaveData<Progress> {
    std::string title;
    int stage = 0;
    long long money = 0;
    bool tutorialDone = false;
    template <class V>
    void VisitFields(V& v) {
        v("title", title);
        v("stage", stage);
        v("money", money);
        v("tutorialDone", tutorialDone);
    }
};

}  // namespace SaveVectors

namespace {

using SaveVectors::Progress;

const std::string kKeyMaterial = "CrossBuildSaveKey-0123456789";

// The committed vectors hold these values, so a change here means that both builds have to write
// their vectors again.
Progress Sample() {
    Progress p;
    p.title = "ステージ 3 \u2014 bills \u2713";  // multi-byte UTF-8 on purpose
    p.stage = 3;
    // Needs more than 32 bits, so a cut to a 32-bit integer in either build would show.
    p.money = 1234567890123LL;
    p.tutorialDone = true;
    return p;
}

TEST(SaveVectors, RecordsWrittenByEveryBuildAreRead) {
    std::set<std::string> builds;
    for (const auto& [file, vector] : CrossBuild::Read("save")) {
        SCOPED_TRACE(file);
        // A new fixture for each file brings that file's key and an empty store, so a record from
        // the previous turn cannot be loaded by mistake.
        TestSave::SaveFixture fx(vector.at("keyMaterial").get<std::string>());
        // Load looks under this build's key. If the two builds named the type differently, the
        // entry would never be found, so the turn stops here.
        ASSERT_EQ(vector.at("key").get<std::string>(), Progress::SaveDataKey());
        Engine::PlayerPrefs::SetString(Progress::SaveDataKey(), vector.at("entry").get<std::string>());
        ASSERT_TRUE(Progress::IsExist());
        Progress loaded = Progress::Load();
        Progress expected = Sample();
        EXPECT_EQ(loaded.title, expected.title);
        EXPECT_EQ(loaded.stage, expected.stage);
        EXPECT_EQ(loaded.money, expected.money);
        EXPECT_EQ(loaded.tutorialDone, expected.tutorialDone);
        EXPECT_TRUE(fx.errors.empty());
        builds.insert(vector.at("build").get<std::string>());
    }
    // Both directions are only covered while both builds' vectors are committed.
    EXPECT_TRUE(builds.count("desktop"));
    EXPECT_TRUE(builds.count("browser"));
}

TEST(SaveVectors, DISABLED_WriteThisBuildsVector) {
    TestSave::SaveFixture fx(kKeyMaterial);
    ASSERT_TRUE(Sample().Save());
    // These are the three values the reading test needs to restore the record; the build name it
    // also collects is added by WriteThisBuilds.
    CrossBuild::WriteThisBuilds("save", {{"keyMaterial", kKeyMaterial},
                                         {"key", Progress::SaveDataKey()},
                                         {"entry", Engine::PlayerPrefs::GetString(Progress::SaveDataKey())}});
}

}  // namespace
