/*
 * Checks the helpers that turn a configuration into the place bundles are loaded from, and the log
 * that records loads. Configuration, base URL and log are reached through static calls, so the
 * tests that use them start a Runtime first and then put a configuration in place, by SetInstance
 * or by installing content. The load type decides what the base URL starts from: the configured
 * server address or the Runtime's content path. Once computed, the URL stays as it is, so the
 * order of setting and reading matters in these tests.
 */
#include <gtest/gtest.h>

#include "tarn/engine/content/Content.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/framework/assets/AssetBundleConfig.h"
#include "tarn/framework/assets/AssetBundleLog.h"
#include "tarn/framework/assets/AssetBundleUtil.h"
#include "tarn/framework/assets/StringExtensions.h"
#include "tarn/framework/core/BasicConfig.h"

using namespace QV::AssetBundle;

namespace {

// Makes a configuration in memory, so that a test can pick the load type without an asset. The
// folder name AB and the version 3 come back as path steps in the URLs expected below.
std::shared_ptr<AssetBundleConfig> Config(LoadType type) {
    auto c = std::make_shared<AssetBundleConfig>();
    c->loadType = type;
    c->assetBundleFolderName = "AB";
    c->defaultServerAddress = "http://host/";
    c->defaultAssetVersion = "3";
    return c;
}

// Replaces the whole BasicConfig instance, so other settings made on the previous one do not carry
// over.
void DebugMode(bool on) {
    auto basic = std::make_shared<QV::BasicConfig>();
    basic->SetIsDebugMode(on);
    QV::BasicConfig::SetInstance(basic);
}

}  // namespace

TEST(StringExtensions, JoinsWithOneDelimiter) {
    // The four pairs have the delimiter on both sides, on the right part, on the left part and on
    // neither.
    for (auto [url, path] : {std::pair{"a/", "/b"}, {"a", "/b"}, {"a/", "b"}, {"a", "b"}}) EXPECT_EQ(StringExtensions::UrlCombine(url, path), "a/b");
    // An empty part on either side makes the whole result empty; the other part is not returned
    // alone.
    EXPECT_EQ(StringExtensions::UrlCombine("a", ""), "");
    EXPECT_EQ(StringExtensions::UrlCombine("", "b"), "");
    EXPECT_EQ(StringExtensions::PathCombine("a\\", "\\b"), "a\\b");
    EXPECT_EQ(StringExtensions::PathCombine("a", "b"), "a\\b");
}

TEST(StringExtensions, QueryStrings) {
    // A question mark already in the URL makes the new pair join with an ampersand; otherwise the
    // pair starts the query itself.
    EXPECT_EQ(StringExtensions::AddQueryString("u?x=1", "k", 2), "u?x=1&k=2");
    EXPECT_EQ(StringExtensions::AddQueryString("u", "k", 2), "u?k=2");
    try {
        StringExtensions::AddQueryString("u", "", "v");
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "key is null or empty");
    }
    // A missing value is an error for a single pair, whereas AddQueryParameter below leaves such a
    // pair out and goes on with the next.
    EXPECT_THROW(StringExtensions::AddQueryString("u", "k", std::optional<std::string>()), std::invalid_argument);
    EXPECT_EQ(StringExtensions::AddQueryParameter("u", {{"a", "1"}, {"skip", std::nullopt}, {"b", "2"}}), "u?a=1&b=2");
    EXPECT_EQ(StringExtensions::AddQueryParameter("u", std::map<std::string, std::string>{}), "u");
}

TEST(AssetBundleConfig, TheShippedAssetLoadsAndAnEmptyVersionOverrideReadsAsTheDefault) {
    Engine::RuntimeOptions options;
    options.contentPath = TARN_SOURCE_DIR "/content";
    Engine::Runtime rt(options);
    Engine::Content::Install(rt);
    ASSERT_TRUE(AssetBundleConfig::Instance());
    EXPECT_EQ(AssetBundleConfig::LoadType(), LoadType::Network);
    EXPECT_EQ(AssetBundleConfig::AssetBundleFolderName(), "AssetBundles");
    EXPECT_GT(AssetBundleConfig::TimeOutSeconds(), 0.f);
    // Read from the asset before the override, so the check holds for whatever version the asset
    // carries.
    const std::string defaultVersion = AssetBundleConfig::AssetVersion();
    AssetBundleConfig::SetAssetVersion("9");
    EXPECT_EQ(AssetBundleConfig::AssetVersion(), "9");
    AssetBundleConfig::SetAssetVersion("");
    EXPECT_EQ(AssetBundleConfig::AssetVersion(), defaultVersion);
}

TEST(AssetBundleUtil, PlatformFolders) {
    EXPECT_EQ(AssetBundleUtil::GetPlatformFolderForAssetBundles(RuntimePlatform::LinuxPlayer), "Linux");
    EXPECT_EQ(AssetBundleUtil::GetPlatformFolderForAssetBundles(RuntimePlatform::Android), "Android");
    EXPECT_EQ(AssetBundleUtil::GetPlatformFolderForAssetBundles(RuntimePlatform::IPhonePlayer), "iOS");
    // A platform without a bundle folder gives nullopt, which callers can tell from a real name.
    EXPECT_EQ(AssetBundleUtil::GetPlatformFolderForAssetBundles(RuntimePlatform::Editor), std::nullopt);
    Engine::Runtime rt;
    EXPECT_EQ(AssetBundleUtil::PlatformFolderForAssetBundles(), "Linux");
}

TEST(AssetBundleUtil, NetworkBaseUrlFillsTheServerAddressAndIsKeptForTheRun) {
    Engine::Runtime rt;
    AssetBundleConfig::SetInstance(Config(LoadType::Network));
    // The address is unset until PlatformBaseUrl runs for the first time and fills it from the
    // configuration's default.
    EXPECT_EQ(AssetBundleUtil::ResourceServerAddress(), std::nullopt);
    EXPECT_EQ(AssetBundleUtil::PlatformBaseUrl(), "http://host/AB/3/Linux");
    EXPECT_EQ(AssetBundleUtil::ResourceServerAddress(), "http://host/");
    // Both inputs change after the URL was computed, and the URL keeps the old host and version 3.
    // A change meant to affect the URL therefore comes too late after the first PlatformBaseUrl
    // call.
    AssetBundleUtil::SetResourceServerAddress("http://other/");
    AssetBundleConfig::SetAssetVersion("4");
    EXPECT_EQ(AssetBundleUtil::PlatformBaseUrl(), "http://host/AB/3/Linux");
}

TEST(AssetBundleUtil, OtherLoadTypesAndAMissingConfiguration) {
    {
        // Each block has a Runtime of its own, so the base URL kept in one case is not seen in the
        // next.
        Engine::RuntimeOptions options;
        options.contentPath = "/app/content";
        Engine::Runtime rt(options);
        AssetBundleConfig::SetInstance(Config(LoadType::StreamingAssets));
        EXPECT_EQ(AssetBundleUtil::PlatformBaseUrl(), "/app/content/StreamingAssets/AB/3/Linux");
    }
    {
        Engine::RuntimeOptions options;
        options.contentPath = "/app/Assets/content";
        Engine::Runtime rt(options);
        AssetBundleConfig::SetInstance(Config(LoadType::ResourcesLoad));
        // The Assets step of the content path gives way to the folder name AB, and version and
        // platform are appended: /app/Assets/content becomes /app/AB/content/3/Linux behind the
        // file scheme.
        EXPECT_EQ(AssetBundleUtil::PlatformBaseUrl(), "file:///app/AB/content/3/Linux");
    }
    {
        Engine::RuntimeOptions options;
        options.contentPath = "/nonexistent/content";  // the asset is missing
        Engine::Runtime rt(options);
        Engine::Content::Install(rt);
        // Without a configuration there is no URL, and unlike a real URL this answer is not kept.
        EXPECT_EQ(AssetBundleUtil::PlatformBaseUrl(), std::nullopt);
        AssetBundleConfig::SetInstance(Config(LoadType::Network));
        EXPECT_EQ(AssetBundleUtil::PlatformBaseUrl(), "http://host/AB/3/Linux") << "computed again once it can be";
    }
}

TEST(AssetBundleLog, TextsOfSuccessesAndErrors) {
    Engine::Runtime rt;
    // Lines are recorded in debug mode; the end of this test shows the other case.
    DebugMode(true);
    AssetBundleLog::Succeeded("b", std::string("a"), true);
    AssetBundleLog::Succeeded("b", std::string("a"), false);
    AssetBundleLog::Succeeded("b", std::nullopt, true);
    AssetBundleLog::Succeeded("b");
    AssetBundleLog::Error("Null", "b", std::string("a"));
    // An empty error name still leaves its colon, which gives the text ": b".
    AssetBundleLog::Error("", "b");
    AssetBundleLog::Format("{0}+{1}", {"x", "y"});
    // The texts are compared exactly, down to the case: "Load Cached" when an asset is named,
    // "Load cached" when just the bundle is.
    EXPECT_EQ(AssetBundleLog::Lines(), (std::vector<std::string>{"Load Cached: b - a", "Load Succeeded: b - a", "Load cached: b",
                                                                 "Load Succeeded: b", "<color=red>Null: b - a</color>",
                                                                 "<color=red>: b</color>", "x+y"}));
    AssetBundleLog::LogKey("k", "1");
    // Logging a key again replaces its value, so the output below shows k once as 2, straight
    // after the header.
    AssetBundleLog::LogKey("k", "2");
    EXPECT_TRUE(AssetBundleLog::Output().starts_with("LogName: QV.AssetBundle.AssetBundleLog\n" + std::string(57, '=') + "\nk: 2\n"));
    AssetBundleLog::Clear();
    EXPECT_EQ(AssetBundleLog::Output(), "");

    // The log was cleared just before, so an empty list afterwards means that Add stored nothing.
    DebugMode(false);
    AssetBundleLog::Add("kept nowhere");
    EXPECT_TRUE(AssetBundleLog::Lines().empty());
}
