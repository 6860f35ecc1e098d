#pragma once

namespace Engine {
class Runtime;
}

namespace QV {

// Registers the developer tools' component types with the content registry, makes the
// immediate-mode GUI draw the log viewer and lets text-table helpers fill UI text elements.
void RegisterDevtoolsComponents();
// Per-runtime hooks of the developer tools: the GUI draws the log viewer while it is open.
void InstallDevtools(Engine::Runtime& runtime);

}  // namespace QV
