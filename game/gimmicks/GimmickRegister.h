#pragma once

namespace Tarn {

// Registers the gimmick components (GimmickGoalController, GimmickMoneyController,
// GimmickProduceController, DispChangeContoller), the import point (ItemImportController) and the
// stage root (StageController) with the content registry.
void RegisterGimmickComponents();

}  // namespace Tarn
