#pragma once

namespace Tarn {

// Registers the gimmick components with the content registry: every gimmick kind's controller
// (GimmickKinds), GimmickProduceController, DispChangeContoller and the import point
// (ItemImportController).
void RegisterGimmickComponents();

}  // namespace Tarn
