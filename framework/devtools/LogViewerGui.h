#pragma once

namespace Engine {
class Runtime;
}

namespace QV {

class LogViewer;

// Draws the on-screen log viewer with the immediate-mode GUI: the list of logs on the left, the
// chosen log's Output (colour tags in colour) on the right, "Reset" and "Close" at the bottom
// right, at the sizes LogViewer::LayoutFor gives.
class LogViewerGui {
public:
    // Makes this the viewer's drawer (once per process).
    static void Register();
    // Lets the GUI of `runtime` draw the viewer while it is open. The GUI layer is made the first
    // time the viewer opens, so runs that never open it do not pay for its font atlas.
    static void Install(Engine::Runtime& runtime);
    // One GUI pass of the open viewer (inside a GUI frame).
    static void Draw(LogViewer& viewer);
};

}  // namespace QV
