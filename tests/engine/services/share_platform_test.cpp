/*
 * Checks the services that pass something to the platform or report on the app: web addresses,
 * clipboard text, the version, tracking consent and the social SDK. The address tests install a
 * handler that records instead of opening, so they can compare both the returned result and what
 * would have been opened. Where a test creates a Runtime, it does so before it uses the service,
 * and the Runtime lives to the end of the test.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/services/Clipboard.h"
#include "tarn/engine/services/SocialSdk.h"
#include "tarn/engine/services/StoreReview.h"
#include "tarn/engine/services/TrackingConsent.h"
#include "tarn/engine/services/UrlOpener.h"
#include "tarn/engine/services/VersionName.h"

using namespace Engine;

namespace {

// Collects the addresses that would have gone to the browser.
class OpenedUrls : public ::testing::Test {
protected:
    void SetUp() override {
        // Reports success, so a false result from Open comes from the address check and not from
        // the handler.
        UrlOpener::SetHandler([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    // The handler holds a pointer to this fixture, so it is removed before the fixture is
    // destroyed.
    void TearDown() override { UrlOpener::SetHandler({}); }
    std::vector<std::string> opened;
};

}  // namespace

TEST_F(OpenedUrls, OnlyPlainHttpAndHttpsAddressesAreOpened) {
    struct Case { const char* url; bool opens; };
    for (Case c : {Case{"https://apps.example.com/details?id=com.tarn.game", true},
                   Case{"HTTP://example.com", true},
                   Case{"http://example.com:8080/a#b", true},
                   Case{"file:///etc/passwd", false},
                   Case{"javascript:alert(1)", false},
                   Case{"ftp://example.com", false},
                   Case{"--help", false},
                   Case{"https://", false},
                   Case{"https:///path", false},
                   Case{"https://example.com/a b", false},
                   Case{"https://example.com/\nx", false},
                   Case{"", false}}) {
        opened.clear();
        EXPECT_EQ(UrlOpener::Open(c.url), c.opens) << c.url;
        EXPECT_EQ(opened.size(), c.opens ? 1u : 0u) << c.url;
    }
}

// Form encoding turns a space into "+" and escapes "~" but not "*". Text outside ASCII is escaped
// byte by byte, so one three-byte character becomes three escapes.
TEST(UrlEscape, FormStyleUtf8) {
    EXPECT_EQ(UrlOpener::EscapeURL("I cleared STAGE5 #Tarn"), "I+cleared+STAGE5+%23Tarn");
    EXPECT_EQ(UrlOpener::EscapeURL("a&b=c/d?e"), "a%26b%3Dc%2Fd%3Fe");
    EXPECT_EQ(UrlOpener::EscapeURL("-._*~"), "-._*%7E");
    EXPECT_EQ(UrlOpener::EscapeURL("\xE3\x81\x82"), "%E3%81%82");  // Japanese "a"
    EXPECT_EQ(UrlOpener::EscapeURL(""), "");
}

TEST_F(OpenedUrls, StoreReviewOpensTheStorePage) {
    Runtime rt;
    StoreReview::Get().RequestReview("https://apps.example.com/details?id=x");
    EXPECT_EQ(opened, std::vector<std::string>{"https://apps.example.com/details?id=x"});
}

TEST(ClipboardText, KeptInsideTheProgramWithoutAWindowSystemAndInSdlWithOne) {
    // The first half needs SDL video to be off, otherwise it would test the system clipboard
    // instead.
    ASSERT_FALSE(Clipboard::IsSystemClipboard());
    EXPECT_TRUE(Clipboard::SetText("copied 1"));
    EXPECT_EQ(Clipboard::GetText(), "copied 1");

    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // SDL chooses its driver during this call, so the environment variable has to be set before
    // it.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    EXPECT_TRUE(Clipboard::IsSystemClipboard());
    EXPECT_TRUE(Clipboard::SetText("copied \xE3\x81\x82"));
    EXPECT_EQ(Clipboard::GetText(), "copied \xE3\x81\x82");
    // Reads past the Clipboard class to show where the text really is. SDL allocates the copy, so
    // SDL_free releases it.
    char* raw = SDL_GetClipboardText();
    EXPECT_STREQ(raw, "copied \xE3\x81\x82") << "the text went through SDL";
    SDL_free(raw);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(VersionNameOfTheApp, IsTheRuntimesVersion) {
    // Without a Runtime there is no version to report, and the result is empty.
    EXPECT_EQ(VersionName::Get(), "");
    RuntimeOptions o;
    o.version = "1.2.3";
    Runtime rt(o);
    EXPECT_EQ(VersionName::Get(), "1.2.3");
}

TEST(TrackingConsentWithoutPrompt, AnswersAtOnceWithoutRaisingAnAnswer) {
    Runtime rt;
    auto& consent = TrackingConsent::Get();
    EXPECT_FALSE(consent.IsPromptAvailable());
    int raised = 0;
    consent.answered.Add([&](TrackingConsentStatus) { ++raised; });
    std::vector<TrackingConsentStatus> answers;
    consent.Request([&](TrackingConsentStatus s) { answers.push_back(s); });
    // Comparing the whole vector checks that the callback has already run, ran once, and got this
    // value.
    EXPECT_EQ(answers, std::vector<TrackingConsentStatus>{TrackingConsentStatus::NotDetermined});
    EXPECT_EQ(raised, 0);
}

TEST(SocialSdkLocalStart, ActivationCountsOnlyAfterTheStart) {
    Runtime rt;
    auto* sdk = dynamic_cast<SocialSdkLocal*>(&SocialSdk::Get());
    ASSERT_NE(sdk, nullptr);
    sdk->ActivateApp();
    EXPECT_EQ(sdk->activations(), 0);
    bool started = false;
    sdk->Init([&] { started = true; });
    EXPECT_TRUE(started);
    EXPECT_TRUE(sdk->IsInitialized());
    sdk->ActivateApp();
    // The activation before Init is not made up for afterwards: two calls, one counted.
    EXPECT_EQ(sdk->activations(), 1);
}
