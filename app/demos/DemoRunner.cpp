/*
 * Opens the drawing target of a demo and runs its frames to an exit status. OpenDemoSurface comes
 * first, because RunDemoFrames decides from the window pointer in DemoSurface whether to follow
 * real time or take fixed steps. Screenshots are requested before a frame and written by a
 * callback.
 */
#include "tarn/app/demos/DemoRunner.h"

#include <algorithm>
#include <cstdio>

#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/core/FrameLoop.h"
#include "tarn/engine/render/Graphics.h"
#include "tarn/engine/render/RenderSystem.h"

namespace Demos {

using namespace Engine;

int Fail(const std::string& message) {
    std::fprintf(stderr, "tarn: %s\n", message.c_str());
    return 1;
}

bool OpenDemoSurface(Runtime& rt, const DemoOptions& o, const std::string& title, DemoSurface& out, std::string& error) {
    if (o.headless) {
        out.surface = Graphics::OpenOffscreen(rt, {o.width, o.height, 4}, error);
        if (!out.surface) {
            error = "cannot draw offscreen: " + error;
            return false;
        }
        return true;
    }
    auto w = Graphics::OpenWindow(rt, {title, o.width, o.height, 4, true, true}, error);
    if (!w) {
        error += "; use --headless to run without one";
        return false;
    }
    // Taken before the move, which leaves `w` empty. The surface owns the window and this pointer
    // only watches it.
    out.window = w.get();
    out.surface = std::move(w);
    return true;
}

int RunDemoFrames(Runtime& rt, const DemoOptions& o, DemoSurface& s, std::function<void()> everyWindowFrame) {
    auto& render = rt.Service<RenderSystem>();
    bool shotWritten = false;
    auto requestShot = [&](long frame) {
        if (o.screenshotFile.empty() || frame != o.screenshotFrame) return;
        // The callback runs after this lambda has returned, so it carries its own copy of the
        // name.
        std::string file = o.screenshotFile;
        render.CaptureNextFrame([&shotWritten, file](const Image& img) {
            shotWritten = img.WritePng(file);
            if (shotWritten) Log::InfoF("Screenshot written to {}", file);
        });
    };

    // Headless: fixed steps up to the screenshot (or the frame limit); in a window: real time until closed.
    FrameLoopOptions options;
    options.realTime = s.window != nullptr;
    // In a window -1 stands for no limit. Headless with a screenshot of frame 10, --frames 3 still
    // runs 10 frames and --frames 30 runs 30.
    if (s.window) options.maxFrames = o.frames.value_or(-1);
    else options.maxFrames = o.screenshotFile.empty() ? o.frames.value_or(1) : std::max(o.screenshotFrame, o.frames.value_or(0));
    FrameLoop loop(rt, options);
    loop.beforeFrame = [&] {
        if (s.window && !s.window->PumpEvents()) return false;
        // frames() counts finished frames, so the one about to run is one higher.
        requestShot(loop.frames() + 1);
        return true;
    };
    if (s.window && everyWindowFrame) {
        loop.afterFrame = [&] {
            everyWindowFrame();
            return true;
        };
    }
    loop.Run();
    // A window closed before the screenshot frame is not a failure, but a headless run without its
    // picture is.
    if (!s.window && !o.screenshotFile.empty() && !shotWritten) return Fail("the screenshot could not be written");
    return rt.exitCode;
}

}  // namespace Demos
