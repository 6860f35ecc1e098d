#pragma once

namespace Tarn {

// Registers what the producing gimmicks stand on (animators, physics) and every gimmick kind's
// components (GimmickKinds: the gold mine with its workers and helicopter, the running machine
// with its runner, ...) with the content registry.
void RegisterProducerComponents();

}  // namespace Tarn
