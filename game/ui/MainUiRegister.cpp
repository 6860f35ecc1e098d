/*
 * Enters the UI component classes in the shared ComponentRegistry, each under a string equal to
 * its class name. The function holds no state of its own and only fills the registry, so the names
 * have to be registered before anything looks them up there.
 */
#include "game/ui/MainUiRegister.h"

#include "engine/content/ComponentRegistry.h"
#include "game/ui/BasePopup.h"
#include "game/ui/BuildVersionText.h"
#include "game/ui/ImportItemList.h"
#include "game/ui/ImportItemListItem.h"
#include "game/ui/ItemStockUI.h"
#include "game/ui/LoadingView.h"
#include "game/ui/MainGameUiScene.h"
#include "game/ui/MainUI.h"
#include "game/ui/OkPopup.h"
#include "game/ui/PlayerItemListItem.h"
#include "game/ui/PopupManager.h"
#include "game/ui/BannerStripInset.h"
#include "game/ui/AspectPlacement.h"
#include "game/ui/HudArea.h"
#include "game/ui/SettingsPopup.h"
#include "game/ui/JoystickView.h"
#include "game/ui/ResultUI.h"
#include "game/ui/ProgressUI.h"
#include "game/ui/SafeAreaRevision.h"
#include "game/ui/UISelectableSoundHelper.h"
#include "game/ui/YesNoPopup.h"

namespace Tarn {

// The type and the string are separate arguments: renaming a class leaves its key as it was, and
// changing the key affects whatever refers to the component by that name. A new UI component needs
// its header included above and a line here. BasePopup has its own entry beside OkPopup, which
// derives from it.
void RegisterMainUiComponents() {
    auto& r = Engine::ComponentRegistry::Instance();
    r.Register<MainGameUiScene>("MainGameUiScene");
    r.Register<MainUI>("MainUI");
    r.Register<UISelectableSoundHelper>("UISelectableSoundHelper");
    r.Register<ImportItemList>("ImportItemList");
    r.Register<ImportItemListItem>("ImportItemListItem");
    r.Register<ItemStockUI>("ItemStockUI");
    r.Register<PlayerItemListItem>("PlayerItemListItem");
    r.Register<ProgressUI>("ProgressUI");
    r.Register<HudArea>("HudArea");
    r.Register<SettingsPopup>("SettingsPopup");
    r.Register<JoystickView>("JoystickView");
    r.Register<ResultUI>("ResultUI");
    r.Register<AspectPlacement>("AspectPlacement");
    r.Register<BannerStripInset>("BannerStripInset");
    r.Register<PopupManager>("PopupManager");
    r.Register<BasePopup>("BasePopup");
    r.Register<OkPopup>("OkPopup");
    r.Register<YesNoPopup>("YesNoPopup");
    r.Register<LoadingView>("LoadingView");
    r.Register<SafeAreaRevision>("SafeAreaRevision");
    r.Register<BuildVersionText>("BuildVersionText");
}

}  // namespace Tarn
