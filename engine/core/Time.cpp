/*
 * Gives game code static access to the current runtime's time, screen and quit state and its
 * paths. The functions hold nothing themselves, so they need a current runtime on the calling
 * thread. Screen data moves two ways: requests raise events for a listener to act on, while the
 * SetPlatform functions and SetSafeArea record what was reported.
 */
#include "tarn/engine/core/Time.h"

#include <chrono>

#include "tarn/engine/core/Runtime.h"

namespace Engine {

namespace {
Runtime::TimeState& T() { return Runtime::Current().time; }
Runtime::ScreenState& S() { return Runtime::Current().screen; }
// The steady clock's epoch is arbitrary, so only differences between two readings mean anything.
double WallSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

// Inside a fixed step this gives the step length, so the same movement code works in FixedUpdate
// and Update.
float Time::deltaTime() { return T().inFixedStep ? T().fixedDeltaTime : T().deltaTime; }
float Time::unscaledDeltaTime() { return T().unscaledDeltaTime; }
float Time::time() { return static_cast<float>(T().inFixedStep ? T().fixedTime : T().time); }
double Time::timeAsDouble() { return T().time; }
float Time::unscaledTime() { return static_cast<float>(T().unscaledTime); }
float Time::fixedDeltaTime() { return T().fixedDeltaTime; }
// Zero, negative and NaN values are ignored and the earlier step is kept.
void Time::SetFixedDeltaTime(float s) { if (s > 0) T().fixedDeltaTime = s; }
long Time::frameCount() { return T().frameCount; }
float Time::timeScale() { return T().timeScale; }
void Time::SetTimeScale(float scale) { T().timeScale = scale < 0 ? 0 : scale; }
float Time::realtimeSinceStartup() {
    // Subtracted as doubles first, since a float could not hold a large clock reading finely
    // enough.
    return static_cast<float>(WallSeconds() - Runtime::Current().StartWallTime());
}
bool Time::inFixedTimeStep() { return T().inFixedStep; }

int Screen::width() { return S().width; }
int Screen::height() { return S().height; }
bool Screen::fullScreen() { return S().fullScreen; }
float Screen::dpi() { return S().dpi; }
Rect Screen::safeArea() {
    auto& s = S();
    if (s.hasSafeArea) return s.safeArea;
    // With no area reported, the whole screen counts as safe: 1280 by 720 gives {0, 0, 1280, 720}.
    return Rect{0, 0, static_cast<float>(s.width), static_cast<float>(s.height)};
}
void Screen::SetResolution(int width, int height, bool fullScreen) {
    auto& s = S();
    s.width = width;
    s.height = height;
    s.fullScreen = fullScreen;
    // The old area was measured for the old size. State is stored before the event, so handlers
    // already read the new values.
    s.hasSafeArea = false;
    Runtime::Current().resolutionRequested.Invoke(width, height, fullScreen);
}
bool Screen::fullScreenSupported() { return S().fullScreenSupported; }
// Only asks: fullScreen() keeps its value until SetPlatformFullScreen records the switch.
void Screen::SetFullScreen(bool on) {
    if (!S().fullScreenSupported) return;
    Runtime::Current().fullScreenRequested.Invoke(on);
}
void Screen::SetPlatformFullScreen(bool supported, bool on) {
    S().fullScreenSupported = supported;
    S().fullScreen = on;
}
void Screen::SetPlatformSize(int width, int height, float dpi) {
    auto& s = S();
    s.width = width;
    s.height = height;
    s.dpi = dpi;
    // A size report drops the safe area, so SetSafeArea has to follow it.
    s.hasSafeArea = false;
}
void Screen::SetSafeArea(const Rect& area) {
    S().hasSafeArea = true;
    S().safeArea = area;
}

int Application::targetFrameRate() { return T().targetFrameRate; }
void Application::SetTargetFrameRate(int fps) { T().targetFrameRate = fps; }
// Sets flags and returns, so the caller keeps running; a later call replaces the exit code.
void Application::Quit(int code) {
    Runtime::Current().quitRequested = true;
    Runtime::Current().exitCode = code;
}
bool Application::quitRequested() { return Runtime::Current().quitRequested; }
int Application::exitCode() { return Runtime::Current().exitCode; }
const std::string& Application::persistentDataPath() { return Runtime::Current().options().dataPath; }
// The reference points into the runtime's options and must not outlive that runtime.
const std::string& Application::statePath() {
    const auto& o = Runtime::Current().options();
    return o.statePath.empty() ? o.dataPath : o.statePath;
}
const std::string& Application::cachePath() {
    const auto& o = Runtime::Current().options();
    return o.cachePath.empty() ? o.dataPath : o.cachePath;
}
const std::string& Application::contentPath() { return Runtime::Current().options().contentPath; }
std::string Application::streamingAssetsPath() { return Runtime::Current().options().contentPath + "/StreamingAssets"; }
const std::string& Application::version() { return Runtime::Current().options().version; }

}  // namespace Engine
