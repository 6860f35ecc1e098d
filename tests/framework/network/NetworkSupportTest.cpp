#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/codec/Base64.h"
#include "tarn/engine/platform/PlayerPrefs.h"
#include "tarn/framework/network/JsonDiffAnalyzer.h"
#include "tarn/framework/network/NetworkConfig.h"
#include "tarn/framework/network/NetworkLog.h"
#include "tarn/framework/network/NetworkManager.h"
#include "tarn/framework/network/NetworkRequest.h"
#include "tarn/framework/network/NetworkSaveData.h"
#include "tarn/tests/framework/network/NetworkTestSupport.h"

using namespace QV::Network;
using Json = JsonDiffAnalyzer::Json;

namespace {

// Builds a list that exposes a wrong lookup. The selected type, Staging, has two entries and
// stands behind a VM entry, so taking the first entry regardless of type gives "vm", and taking
// the last match gives "second".
NetworkConfig ConfigWith(ProtocolType protocol, std::string host) {
    NetworkConfig c;
    c.networkType = NetworkType::Staging;
    c.settingList = {NetworkConfig::NetworkTypeSettings(NetworkType::VM, ProtocolType::Http, "vm", "vm-key"),
                     NetworkConfig::NetworkTypeSettings(NetworkType::Staging, protocol, std::move(host), "staging-key"),
                     NetworkConfig::NetworkTypeSettings(NetworkType::Staging, ProtocolType::Http, "second", "x")};
    return c;
}

TEST(NetworkConfigTest, CurrentSettingsComeFromTheFirstEntryOfTheSelectedType) {
    NetworkConfig c = ConfigWith(ProtocolType::Https, "Api.Example");
    // Protocol name, "://", host and a closing slash; the host keeps its upper-case letters.
    EXPECT_EQ(c.InitialApiUrl(), "Https://Api.Example/");
    EXPECT_EQ(c.InitialSharedKey(), "staging-key");

    // Cached until Initialize.
    c.networkType = NetworkType::VM;
    // The type is already VM, but the cached Staging entry still answers.
    EXPECT_EQ(c.HostName(), "Api.Example");
    c.Initialize();
    EXPECT_EQ(c.HostName(), "vm");

    // No entry has this type. The lookup gives null, and the key getter copes with that by
    // returning an empty string.
    c.networkType = NetworkType::Production;
    c.Initialize();
    EXPECT_EQ(c.CurrentNetworkSettings(), nullptr);
    EXPECT_EQ(c.InitialSharedKey(), "");
}

TEST(NetworkConfigTest, EnvironmentOverridesTheInitialSharedKey) {
    NetworkConfig c = ConfigWith(ProtocolType::Http, "h");
    // The variable name ends in the selected network type in upper case. The last argument, 1,
    // replaces a value that is already set.
    setenv("TARN_NETWORK_SHARED_KEY_STAGING", "from-the-environment", 1);
    EXPECT_EQ(c.InitialSharedKey(), "from-the-environment");
    unsetenv("TARN_NETWORK_SHARED_KEY_STAGING");
    // Initialize is not called in between, so the environment is consulted on each call and not
    // cached with the settings.
    EXPECT_EQ(c.InitialSharedKey(), "staging-key");
}

TEST(NetworkConfigTest, ShippedConfigurationReadsAndHasAUsableDevelopmentEntry) {
    NetTest::Fixture fx;
    auto config = NetworkManager::Config();
    ASSERT_NE(config->CurrentNetworkSettings(), nullptr);
    EXPECT_EQ(config->Type(), NetworkType::VM);
    // Tests the length and not the value, so the shipped key can be replaced without touching this
    // test as long as it has at least 32 characters.
    EXPECT_GE(config->CurrentNetworkSettings()->initialSharedKey.size(), 32u);
    EXPECT_GT(config->TimeoutSeconds(), 0.f);
}

TEST(NetworkSaveDataTest, IsEntryNeedsBothUserIdAndPassword) {
    NetworkSaveData d;
    d.SetUserId("u");
    EXPECT_FALSE(d.IsEntry());
    // An empty id counts as missing, so the record now holds the password alone.
    d.SetUserId("");
    d.SetPassword("p");
    EXPECT_FALSE(d.IsEntry());
    d.SetUserId("u");
    EXPECT_TRUE(d.IsEntry());
}

TEST(NetworkSaveDataTest, StoredUnderTheFullTypeName) {
    NetTest::Fixture fx;
    // The store key is the Base64 form of the type name. Renaming the type or its namespace would
    // change the key and lose sight of saved records.
    EXPECT_EQ(Engine::ToText(*Engine::Base64::Decode(NetworkSaveData::SaveDataKey())), "QV.Network.NetworkSaveData");
}

// Earlier builds stored the record under the name without its outer namespace; such a record is
// read, moved to the current key and not left behind.
TEST(NetworkSaveDataTest, RecordUnderTheEarlierKeyIsMovedOnce) {
    NetTest::Fixture fx;
    NetworkSaveData d;
    d.SetUUID("u-earlier");
    d.SetUserId("user-7");
    d.SetPassword("secret");
    ASSERT_TRUE(d.Save());
    const std::string stored = Engine::PlayerPrefs::GetString(NetworkSaveData::SaveDataKey());
    const std::string earlierKey = Engine::Base64::Encode(std::string_view("Network.NetworkSaveData"));
    Engine::PlayerPrefs::DeleteKey(NetworkSaveData::SaveDataKey());
    Engine::PlayerPrefs::SetString(earlierKey, stored);

    EXPECT_TRUE(NetworkSaveData::IsExist());
    NetworkSaveData loaded = NetworkSaveData::Load();
    EXPECT_EQ(loaded.UUID(), "u-earlier");
    EXPECT_EQ(loaded.UserId(), "user-7");
    EXPECT_TRUE(loaded.IsEntry());
    EXPECT_EQ(Engine::PlayerPrefs::GetString(NetworkSaveData::SaveDataKey()), stored);
    EXPECT_FALSE(Engine::PlayerPrefs::HasKey(earlierKey));

    // A current record is never overwritten by an earlier one, and the earlier one is removed
    // (it may hold credentials of an old account).
    Engine::PlayerPrefs::SetString(earlierKey, "stale");
    EXPECT_EQ(NetworkSaveData::Load().UserId(), "user-7");
    EXPECT_FALSE(Engine::PlayerPrefs::HasKey(earlierKey));
    // Deleting the record leaves nothing to come back.
    NetworkSaveData::Delete();
    EXPECT_FALSE(NetworkSaveData::IsExist());
    EXPECT_FALSE(Engine::PlayerPrefs::HasKey(earlierKey));
    EXPECT_EQ(NetworkSaveData::Load().UserId(), "");
}

TEST(NetworkManagerTest, PersistentObjectIsNamedAfterTheFullTypeName) {
    NetTest::Fixture fx;
    NetworkManager* m = NetworkManager::CreateInstance();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->gameObject()->Name(), "QV.Network.NetworkManager");
}

TEST(NetworkLogTest, LogsAreNamedPerCommandAndReadByName) {
    NetTest::Fixture fx;
    // Lines belong to the log opened by the latest Start; before the first Start there is none to
    // take them.
    NetworkLog::Add("dropped: no current log");
    NetworkLog::Start("gate/open");
    NetworkLog::Format("UUID: {0}", "u-1");
    NetworkLog::AddLine();
    NetworkLog::Error("Timeout");
    NetworkLog::Start("user/login");
    NetworkLog::Add("second");
    NetworkLog::Start("gate/open");
    NetworkLog::Add("third");

    // Starting a name again opens a new log instead of continuing the old one, so "gate/open" is
    // listed twice.
    EXPECT_EQ(NetworkLog::LogIndexes(), (std::vector<std::string>{"gate/open", "user/login", "gate/open"}));
    // With two logs of that name the first is returned, as "third" is absent. Lines are joined by
    // a newline with none at the end, and AddLine stands for 57 hyphens.
    EXPECT_EQ(NetworkLog::GetLog("gate/open"), "UUID: u-1\n" + std::string(57, '-') + "\n<color=red>Timeout</color>");
    EXPECT_EQ(NetworkLog::GetLog("none"), "");
    EXPECT_NE(NetworkLog::Output().find("LogName: user/login\n"), std::string::npos);
    NetworkLog::Clear();
    EXPECT_TRUE(NetworkLog::LogIndexes().empty());

    // Outside debug mode nothing is kept.
    fx.config().SetIsDebugMode(false);
    NetworkLog::Start("quiet");
    NetworkLog::Add("line");
    EXPECT_EQ(NetworkLog::GetLog("quiet"), "");
}

TEST(NetworkRequestTest, PasswordsAreMaskedInLogText) {
    // The mask has a fixed eight stars, here for a password of six letters, so its length does not
    // show in the log.
    EXPECT_EQ(NetworkRequest::MaskPassword(R"({"api":{"a":1},"user":{"uid":"u","pwd":"secret"}})"),
              R"({"api":{"a":1},"user":{"uid":"u","pwd":"********"}})");
    EXPECT_EQ(NetworkRequest::MaskPassword(R"({"user":{"pwd":""}})"), R"({"user":{"pwd":""}})");
    // Masking works on the text and does not need valid JSON. The escaped quote does not end the
    // value, so the part after it is hidden as well, and the spaces around the colon are dropped.
    EXPECT_EQ(NetworkRequest::MaskPassword(R"(not json "pwd" : "se\"cret" tail)"), R"(not json "pwd":"********" tail)");
}

TEST(NetworkManagerClock, ActionTimeIsDateTeeTimeOffsetMilliseconds) {
    std::string t = NetworkManager::ActionTime();
    // The milliseconds follow the offset directly, without a separator, so the last three digits
    // are not part of the time zone.
    EXPECT_TRUE(std::regex_match(t, std::regex(R"(\d{8}t\d{6}[+-]\d{2}:\d{2}\d{3})"))) << t;
    setenv("TZ", "Asia/Tokyo", 1);
    // The C library reads TZ when tzset is called, so both the change and its removal are followed
    // by a call.
    tzset();
    std::string tokyo = NetworkManager::ActionTime();
    unsetenv("TZ");
    tzset();
    // Systems without time zone data cannot resolve the name; the test is skipped there instead of
    // failing. TZ is unset beforehand because the skip returns at once.
    if (tokyo.find("+09:00") == std::string::npos) GTEST_SKIP() << "no time zone data: " << tokyo;
    // Eight date digits, the "t" and six time digits make 15 characters, so the offset starts at
    // index 15.
    EXPECT_EQ(tokyo.substr(15, 6), "+09:00");
}

TEST(JsonDiff, DiffKeyMarksKeysOnlyOnOneSide) {
    Json result = JsonDiffAnalyzer::DiffKey(R"({"a":1,"b":{"c":2}})", R"({"b":{"d":3},"e":4})");
    // "-" marks a key found only in the first text and "+" one found only in the second. "b" is on
    // both sides, so the comparison goes down into it and marks "c" and "d" there.
    EXPECT_EQ(result.dump(), R"({"a":"-","b":{"c":"-","d":"+"},"e":"+"})");

    // Arrays are compared by their first objects; equal keys leave nothing behind.
    EXPECT_EQ(JsonDiffAnalyzer::DiffKey(R"({"l":[{"x":1}],"same":{"k":1}})", R"({"l":[{"y":1},{"x":1}],"same":{"k":2}})").dump(),
              R"({"l":{"x":"-","y":"+"}})");
    // The root has to be an object, and the text has to parse: an array and a cut-off object both
    // throw.
    EXPECT_ANY_THROW(JsonDiffAnalyzer::DiffKey("[1]", "{}"));
    EXPECT_ANY_THROW(JsonDiffAnalyzer::DiffKey("{", "{}"));
}

TEST(JsonDiff, ColouredTextMarksAddedAndRemovedKeys) {
    Json diff = JsonDiffAnalyzer::DiffKey(R"({"a":1,"b":{"c":2}})", R"({"b":{"d":3},"e":4})");
    // Colour is given per printed line: cyan for "-", magenta for "+", white for braces and for
    // keys that merely contain changes.
    EXPECT_EQ(JsonDiffAnalyzer::ToColoredString(diff),
              "<color=white>{</color>\n"
              "<color=cyan>  \"a\": \"-\",</color>\n"
              "<color=white>  \"b\": {</color>\n"
              "<color=cyan>    \"c\": \"-\",</color>\n"
              "<color=magenta>    \"d\": \"+\"</color>\n"
              "<color=white>  },</color>\n"
              "<color=magenta>  \"e\": \"+\"</color>\n"
              "<color=white>}</color>\n");
}

TEST(JsonDiff, NormalizedDiffShowsOnlyRealChanges) {
    // The two texts differ just in key order, also inside the array element, and normalizing
    // removes that difference before the lines are compared.
    std::string same = JsonDiffAnalyzer::Diff(R"({"b":1,"a":{"y":[{"q":1,"p":2}],"x":2}})", R"({"a":{"x":2,"y":[{"p":2,"q":1}]},"b":1})");
    EXPECT_EQ(same.find("cyan"), std::string::npos);
    EXPECT_EQ(same.find("magenta"), std::string::npos);
    // Neighbouring equal lines share one colour tag, so an unchanged text comes out as a single
    // white block.
    EXPECT_EQ(same, "<color=white>" + JsonDiffAnalyzer::Normalize(R"({"b":1,"a":{"y":[{"q":1,"p":2}],"x":2}})") + "</color>\n");

    // A changed value appears as a removed line followed by an added one.
    EXPECT_EQ(JsonDiffAnalyzer::Diff(R"({"a":1,"b":2,"c":3})", R"({"a":1,"b":5,"c":3})"),
              "<color=white>{\n  \"a\": 1,</color>\n"
              "<color=cyan>  \"b\": 2,</color>\n"
              "<color=magenta>  \"b\": 5,</color>\n"
              "<color=white>  \"c\": 3\n}</color>\n");
    // Each piece keeps its newline, so joining the pieces gives back the text.
    EXPECT_EQ(JsonDiffAnalyzer::DiffLineMode("a\nb\n", "a\nc\n"),
              (std::vector<JsonDiffAnalyzer::LineDiff>{{JsonDiffAnalyzer::Operation::Equal, "a\n"},
                                                       {JsonDiffAnalyzer::Operation::Delete, "b\n"},
                                                       {JsonDiffAnalyzer::Operation::Insert, "c\n"}}));
}

TEST(JsonDiff, ExcludeEssentialParamDropsSessionFieldsOfData) {
    Json j = Json::parse(R"({"data":{"sessionid":"s","pwd":"p","shared_key":"k","url_update":"u","uid":"i","keep":1},"uid":"top"})");
    // The five session and login fields are dropped inside "data" alone; the "uid" at the top
    // level stays.
    EXPECT_EQ(JsonDiffAnalyzer::ExcludeEssentialParam(j).dump(), R"({"data":{"keep":1},"uid":"top"})");
}

}  // namespace
