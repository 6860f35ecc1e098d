/*
 * Supplies the debug console with its game entries and carries them out. Options() describes each
 * entry as data plus callbacks; the console's calls come back through those callbacks into the
 * methods here, which pass the work to the time, save data, scene and ad managers.
 */
#include "tarn/game/flow/DebugConsoleOptions.h"

#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Time.h"
#include "tarn/framework/devtools/DebugConsole.h"
#include "tarn/game/flow/DebugMenu.h"
#include "tarn/game/flow/GameManager.h"
#include "tarn/game/flow/MainGameModel.h"
#include "tarn/game/flow/SceneLoader.h"
#include "tarn/game/services/AdNetworkManager.h"

namespace Tarn {

const std::shared_ptr<DebugConsoleOptions>& DebugConsoleOptions::Current() {
    // The option callbacks capture a plain pointer to the container, so it has to outlive the
    // console's entries; the static shared pointer sees to that.
    static const std::shared_ptr<DebugConsoleOptions> current = std::make_shared<DebugConsoleOptions>();
    return current;
}

float DebugConsoleOptions::TimeScale() const { return Engine::Time::timeScale(); }

void DebugConsoleOptions::SetTimeScale(float value) {
    Engine::Time::SetTimeScale(value);
    // Sent on each call, even when the value is the same as before.
    OnPropertyChanged("TimeScale");
}

void DebugConsoleOptions::DeleteSaveData() {
    if (GameManager* manager = GameManager::Instance()) manager->DeleteUserSaveData();
    // Runs even when there is no GameManager and so nothing was deleted.
    ReturnTitle();
    QV::DebugConsole::HidePanel();
}

void DebugConsoleOptions::OpenDebugMenu() {
    QV::DebugMenuBase::Show(DebugMenu::TemplateName);
    QV::DebugConsole::HidePanel();
}

void DebugConsoleOptions::ReturnTitle() {
    if (SceneLoader* loader = SceneLoader::Instance()) loader->ChangeScene(SceneName::Boot, nullptr, nullptr);
    else Engine::Log::Error("Debug console: no SceneLoader to return to the boot scene");
}

void DebugConsoleOptions::HideAd() {
    // The flag is set first and does not depend on the ad manager, so it holds even when there is
    // no banner to hide.
    MainGameModel::IsHideBanner = true;
    if (AdNetworkManager* ads = AdNetworkManager::Instance()) ads->HideBanner();
}

std::vector<QV::DebugOption> DebugConsoleOptions::Options() {
    using Kind = QV::DebugOption::Kind;
    std::vector<QV::DebugOption> out;
    QV::DebugOption timeScale;
    timeScale.name = "TimeScale";
    timeScale.displayName = "TimeScale";
    timeScale.category = GeneralCategory;
    timeScale.kind = Kind::Number;
    // These bounds belong to the entry only: SetTimeScale does not clamp, so other callers can
    // pass values outside them. Steps of 0.5 from 0 to 4 offer nine values.
    timeScale.min = 0;
    timeScale.max = 4;
    timeScale.step = 0.5;
    timeScale.getNumber = [this] { return static_cast<double>(TimeScale()); };
    timeScale.setNumber = [this](double v) { SetTimeScale(static_cast<float>(v)); };
    out.push_back(std::move(timeScale));

    // Builds one action entry from a member function; the entries are listed in the order of the
    // calls below.
    auto action = [&](const char* name, const char* displayName, void (DebugConsoleOptions::*member)()) {
        QV::DebugOption o;
        o.name = name;
        o.displayName = displayName;
        o.category = GeneralCategory;
        o.kind = Kind::Action;
        o.invoke = [this, member] { (this->*member)(); };
        out.push_back(std::move(o));
    };
    action("DeleteSaveData", "セーブデータ削除", &DebugConsoleOptions::DeleteSaveData);
    action("OpenDebugMenu", "デバッグメニュー", &DebugConsoleOptions::OpenDebugMenu);
    action("ReturnTitle", "タイトルに戻る", &DebugConsoleOptions::ReturnTitle);
    action("HideAd", "広告＆デバッグ非表示", &DebugConsoleOptions::HideAd);
    return out;
}

}  // namespace Tarn
