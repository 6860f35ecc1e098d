#include "tarn/framework/core/LogViewer.h"

#include <algorithm>

#include "tarn/engine/input/Input.h"
#include "tarn/framework/core/QVDebug.h"

namespace QV {

namespace {
LogViewer::Drawer& DrawerSlot() {
    static LogViewer::Drawer drawer;
    return drawer;
}
}  // namespace

void LogViewer::Add(QVDebug* debug) {
    if (!debug) return;
    debugList.push_back(debug);
    if (debug->LogName() == QVDebug::BasicLogName) showLog = debug;
}

void LogViewer::Remove(QVDebug* debug) {
    // Both the list and the selection must forget the log, or the drawer would later follow a
    // pointer to a destroyed object.
    std::erase(debugList, debug);
    if (showLog == debug) showLog = nullptr;
}

void LogViewer::Reset() {
    isLeftOver = false;
    isShowLog = false;
}

void LogViewer::ResetLogs() {
    for (QVDebug* d : debugList) d->Clear();
}

void LogViewer::UpdateGesture(bool released, bool held, float x, int screenWidth) {
    // Once open, the viewer ignores the pointer, so lifting the finger does not close it; Reset
    // does.
    if (isShowLog) return;
    if (released) {
        Reset();
        return;
    }
    // On a screen 1080 wide, holding at x below 100 sets isLeftOver, and a later frame held beyond
    // 980 opens the viewer. A release in between starts over.
    if (isLeftOver) {
        if (held && x > static_cast<float>(screenWidth) - EdgeWidth) isShowLog = true;
    } else if (held && x < EdgeWidth) {
        isLeftOver = true;
    }
}

void LogViewer::Update() {
    UpdateGesture(Engine::Input::GetMouseButtonUp(0), Engine::Input::GetMouseButton(0),
                  Engine::Input::mousePosition().x, Engine::Screen::width());
}

LogViewer::Layout LogViewer::LayoutFor(int w, int h) {
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    return Layout{
        Engine::Rect{0, 0, fw, fh},
        Engine::Vector2{150, 80},
        fw - 140,
        Engine::Rect{fw - 80, fh - 80, 78, 38},
        Engine::Rect{fw - 80, fh - 40, 78, 38},
    };
}

void LogViewer::SetDrawer(Drawer drawer) { DrawerSlot() = std::move(drawer); }

void LogViewer::OnGUI() {
    if (isShowLog && DrawerSlot()) DrawerSlot()(*this);
}

}  // namespace QV
