#pragma once
#include <functional>
#include <vector>

#include "tarn/engine/core/Math.h"
#include "tarn/engine/core/Time.h"
#include "tarn/framework/core/SingletonComponent.h"

namespace QV {

class QVDebug;

// The on-screen viewer of the logs that ask to be shown. A press that starts within 100 pixels of
// the left edge and is then held beyond the width minus 100 opens it; while open, a drawer (the
// developer tools' immediate-mode GUI, see SetDrawer) shows the log list and the chosen log, using
// the layout below and the actions SelectLog, ResetLogs and Close.
class LogViewer : public SingletonComponent<LogViewer> {
public:
    static constexpr float EdgeWidth = 100.f;

    // Appends the log to the list; a log named "BasicLog" becomes the one shown.
    void Add(QVDebug* debug);
    // Takes a log off the list (a log ending its life does this itself).
    void Remove(QVDebug* debug);
    // Closes the viewer state (both flags cleared).
    void Reset();

    // One frame of the opening gesture; Update calls it with the primary pointer's state.
    // `released`: the pointer went up this frame; `x`: its distance from the left edge in pixels.
    void UpdateGesture(bool released, bool held, float x, int screenWidth);

    // ---- for the drawer ----
    void SelectLog(QVDebug* debug) { showLog = debug; }
    // Empties every listed log, keeping them in the list.
    void ResetLogs();
    void Close() { Reset(); }

    struct Layout {
        Engine::Rect screen;         // the horizontal group, as tall as the screen
        Engine::Vector2 listButton;  // size of each log button in the left scroll view
        float textWidth;             // width of the box with the chosen log's Output
        Engine::Rect resetButton;    // "Reset"
        Engine::Rect closeButton;    // "Close"
    };
    // GUI coordinates: origin at the top-left corner, y down.
    static Layout LayoutFor(int screenWidth, int screenHeight);

    // Draws the open viewer; set once by the module that owns the GUI. Without one the state is
    // kept but nothing is drawn.
    using Drawer = std::function<void(LogViewer&)>;
    static void SetDrawer(Drawer drawer);
    // Called by the GUI pass while the viewer is open.
    void OnGUI();

    bool IsLeftOver() const { return isLeftOver; }
    bool IsShowLog() const { return isShowLog; }
    const std::vector<QVDebug*>& DebugList() const { return debugList; }
    QVDebug* ShowLog() const { return showLog; }

    Engine::Vector2 scrollPosA{0, 0};
    Engine::Vector2 scrollPosB{0, 0};

protected:
    void Update() override;

private:
    bool isLeftOver = false;
    bool isShowLog = false;
    std::vector<QVDebug*> debugList;
    QVDebug* showLog = nullptr;
};

}  // namespace QV
