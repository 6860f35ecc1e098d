#pragma once

namespace Engine {

// The input module defines no component (the per-frame input state starts with the first event
// or query); the function exists so that start-up code treats every module alike.
void RegisterInputComponents();

}  // namespace Engine
