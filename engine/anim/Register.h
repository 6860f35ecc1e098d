#pragma once

namespace Engine {

// Registers Animator with the component registry. Controllers and clips are records
// (AnimatorController, AnimationClip) loaded by address through the animator's "controller" field
// and a state's "clip" field.
void RegisterAnimComponents();

}  // namespace Engine
