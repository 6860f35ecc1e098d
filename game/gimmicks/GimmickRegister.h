#pragma once

namespace Tarn {

// Registers the gimmick components (GimmickGoalController, GimmickMoneyController,
// GimmickProduceController, DispChangeContoller) and the import point (ItemImportController) with
// the content registry.
void RegisterGimmickComponents();

}  // namespace Tarn
