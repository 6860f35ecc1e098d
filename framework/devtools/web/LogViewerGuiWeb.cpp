// The log viewer's window is drawn with the immediate-mode GUI, which the browser build lacks; the
// viewer still collects its lines (and the page's console shows every log line).
#include "tarn/framework/devtools/LogViewerGui.h"

namespace QV {

void LogViewerGui::Register() {}
void LogViewerGui::Install(Engine::Runtime&) {}
void LogViewerGui::Draw(LogViewer&) {}

}  // namespace QV
