#pragma once

namespace Tarn {

// Registers the stage root (StageController) and, below it, every gimmick component with the content
// registry.
void RegisterLevelComponents();

}  // namespace Tarn
