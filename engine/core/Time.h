#pragma once
#include <string>

namespace Engine {

// Frame time of the current runtime.
class Time {
public:
    static float deltaTime();
    static float unscaledDeltaTime();
    static float time();
    static float unscaledTime();
    static double timeAsDouble();
    static float fixedDeltaTime();
    static void SetFixedDeltaTime(float seconds);
    static long frameCount();
    static float timeScale();
    static void SetTimeScale(float scale);
    static float realtimeSinceStartup();
    // True while the fixed (physics) steps of a frame run.
    static bool inFixedTimeStep();
};

// Screen state. The window (or a test) reports the real size; SetResolution asks for a new one.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;
    float xMin() const { return x; }
    float yMin() const { return y; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    bool Contains(float px, float py) const { return px >= x && px < x + width && py >= y && py < y + height; }
};

class Screen {
public:
    static int width();
    static int height();
    static bool fullScreen();
    static float dpi();
    static Rect safeArea();
    // A request to change the resolution; the size reads back at once.
    static void SetResolution(int width, int height, bool fullScreen);
    // Whether the platform can switch to full screen on request (the browser's page can; the
    // desktop window and headless runs do not offer it).
    static bool fullScreenSupported();
    // A request to enter or leave full screen; fullScreen() changes when the platform reports it.
    static void SetFullScreen(bool on);
    // Reported by the platform each frame.
    static void SetPlatformFullScreen(bool supported, bool on);
    // Reported by the platform (window resize, test set-up). Clears any test safe area.
    static void SetPlatformSize(int width, int height, float dpi = 96.f);
    static void SetSafeArea(const Rect& area);
};

class Application {
public:
    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);
    static const char* platform() { return "Linux"; }
    static bool isEditor() { return false; }
    // Asks the frame loop to stop after the current frame.
    static void Quit(int exitCode = 0);
    static bool quitRequested();
    static int exitCode();
    // Folders of this run (set by the runtime's options).
    static const std::string& persistentDataPath();
    // Where logs and analytics go, and where downloads are cached (each the data folder unless the
    // runtime's options name another).
    static const std::string& statePath();
    static const std::string& cachePath();
    static const std::string& contentPath();
    static std::string streamingAssetsPath();
    static const std::string& version();
};

}  // namespace Engine
