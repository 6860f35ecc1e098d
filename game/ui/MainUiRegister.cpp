/*
 * Ties the UI component classes to name strings in the engine's component registry, one Register
 * call per class. The function keeps no state of its own and works through the registry's shared
 * instance. The template argument picks the C++ type and the string is the name it is entered
 * under, so the two have to be kept in step by hand.
 */
#include "tarn/game/ui/MainUiRegister.h"

#include "tarn/engine/content/ComponentRegistry.h"
#include "tarn/game/ui/BasePopup.h"
#include "tarn/game/ui/BuildVersionText.h"
#include "tarn/game/ui/GuideArrow.h"
#include "tarn/game/ui/ImportItemList.h"
#include "tarn/game/ui/ImportItemListItem.h"
#include "tarn/game/ui/ItemStockUI.h"
#include "tarn/game/ui/LockedGimmickUI.h"
#include "tarn/game/ui/LoadingView.h"
#include "tarn/game/ui/MainGameUiScene.h"
#include "tarn/game/ui/MainUI.h"
#include "tarn/game/ui/OkPopup.h"
#include "tarn/game/ui/PlayerItemListItem.h"
#include "tarn/game/ui/PopupManager.h"
#include "tarn/game/ui/BannerStripInset.h"
#include "tarn/game/ui/AspectPlacement.h"
#include "tarn/game/ui/HudArea.h"
#include "tarn/game/ui/SettingsPopup.h"
#include "tarn/game/ui/TutorialGuide.h"
#include "tarn/game/ui/JoystickView.h"
#include "tarn/game/ui/ResultUI.h"
#include "tarn/game/ui/ProgressUI.h"
#include "tarn/game/ui/SafeAreaRevision.h"
#include "tarn/game/ui/TitleCard.h"
#include "tarn/game/ui/UISelectableSoundHelper.h"
#include "tarn/game/ui/YesNoPopup.h"

namespace Tarn {

void RegisterMainUiComponents() {
    auto& r = Engine::ComponentRegistry::Instance();
    // Each string in this list repeats its class name exactly, but the compiler does not check
    // that: renaming a class leaves its string as it was.
    r.Register<MainGameUiScene>("MainGameUiScene");
    r.Register<TitleCard>("TitleCard");
    r.Register<MainUI>("MainUI");
    r.Register<UISelectableSoundHelper>("UISelectableSoundHelper");
    r.Register<ImportItemList>("ImportItemList");
    r.Register<ImportItemListItem>("ImportItemListItem");
    r.Register<ItemStockUI>("ItemStockUI");
    r.Register<PlayerItemListItem>("PlayerItemListItem");
    r.Register<ProgressUI>("ProgressUI");
    r.Register<GuideArrow>("GuideArrow");
    r.Register<LockedGimmickUI>("LockedGimmickUI");
    r.Register<TutorialGuide>("TutorialGuide");
    r.Register<HudArea>("HudArea");
    r.Register<SettingsPopup>("SettingsPopup");
    r.Register<JoystickView>("JoystickView");
    r.Register<ResultUI>("ResultUI");
    r.Register<AspectPlacement>("AspectPlacement");
    r.Register<BannerStripInset>("BannerStripInset");
    r.Register<PopupManager>("PopupManager");
    // The base popup and the popups built on it are entered separately. VisitFields is a member
    // template and so cannot be virtual; visiting an OkPopup as a BasePopup would miss its
    // messageText.
    r.Register<BasePopup>("BasePopup");
    r.Register<OkPopup>("OkPopup");
    r.Register<YesNoPopup>("YesNoPopup");
    r.Register<LoadingView>("LoadingView");
    r.Register<SafeAreaRevision>("SafeAreaRevision");
    r.Register<BuildVersionText>("BuildVersionText");
}

}  // namespace Tarn
