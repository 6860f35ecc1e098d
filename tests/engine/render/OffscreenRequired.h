#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace TarnTest {

// Tests that draw skip where no offscreen surface opens (a machine without Mesa's EGL). Where the
// environment says CI=true they fail instead, so that a missing install step cannot hide them.
inline bool OffscreenRequired() {
    const char* ci = std::getenv("CI");
    return ci && std::string_view(ci) == "true";
}

}  // namespace TarnTest

// Skips the test, or fails it under CI=true, naming why no surface opened.
#define TARN_SKIP_WITHOUT_OFFSCREEN(why)                                                      \
    do {                                                                                      \
        if (::TarnTest::OffscreenRequired()) FAIL() << "no offscreen surface (CI=true): " << why; \
        GTEST_SKIP() << why;                                                                  \
    } while (0)
