#pragma once

namespace Tarn {

// Registers the gold mine (GimmickGoldController, GoldWorkerController, HelicopterController) and
// the running machine (GimmickRunningMachineController, RunningPersonController) with the content
// registry.
void RegisterProducerComponents();

}  // namespace Tarn
