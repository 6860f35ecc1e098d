/*
 * Fills the menu with groups of tuning rows, each pairing a getter with a setter that look up the
 * configuration asset again on every call. Nothing is cached here, so a missing asset reads as
 * zero or false and drops the write. Setters change the loaded asset in place; the restart button
 * beside them loads the boot scene so that start-up code can pick the values up. The device group
 * only reports.
 */
#include "tarn/game/flow/DebugMenu.h"

#include <algorithm>
#include <type_traits>

#include "tarn/engine/content/Fields.h"
#include "tarn/engine/core/Log.h"
#include "tarn/framework/devtools/DevicePerformanceChecker.h"

#include <fmt/format.h>
#include "tarn/game/data/DebugConfig.h"
#include "tarn/game/data/GameConfig.h"
#include "tarn/game/data/MasterDataManager.h"
#include "tarn/game/flow/SceneLoader.h"

namespace Tarn {

namespace {

const char* const kRestart = "設定を反映して再起動";

// The asset's own switch, read through its field list: IsOn() also asks the basic
// configuration, and writing that answer back would change the asset.
bool DebugSwitch() {
    // Stays false when there is no asset or no bool field of that name.
    bool on = false;
    if (DebugConfig* config = DebugConfig::Instance()) {
        Engine::ForEachField(*config, [&](const char* name, auto& field) {
            // The fields differ in type, so the test has to be made at compile time: the
            // assignment below is then built for bool fields alone.
            if constexpr (std::is_same_v<std::decay_t<decltype(field)>, bool>) {
                if (std::string_view(name) == "isOn") on = field;
            }
        });
    }
    return on;
}

// Turns a reader of the asset into a getter without arguments. The reader is captured by copy
// because the returned closure outlives this call.
template <class Get>
auto FromDebugConfig(Get get) {
    return [get] {
        DebugConfig* c = DebugConfig::Instance();
        // decltype does not evaluate its operand, so a null c is not dereferenced there; it only
        // supplies a zero of the reader's own type, 0 for an int row and 0.0 for a float row.
        return c ? get(*c) : decltype(get(*c)){};
    };
}
template <class Set>
auto ToDebugConfig(Set set) {
    // The generic parameter lets one wrapper serve bool, int and float rows.
    return [set](auto value) {
        if (DebugConfig* c = DebugConfig::Instance()) set(*c, value);
    };
}

}  // namespace

// Looks at every row, so the table need not be sorted: ids 2, 7, 5 give 7.
int DebugMenu::MaxStageId() {
    int maxId = 0;
    if (MasterDataManager* m = MasterDataManager::Instance())
        if (const auto& stage = m->Stage())
            for (const auto& row : stage->param) maxId = std::max(maxId, row.id);
    // Never below 1, because Init() uses the result as the top of a range that starts at 1.
    return maxId > 0 ? maxId : 1;
}

void DebugMenu::Restart() {
    if (SceneLoader* loader = SceneLoader::Instance()) loader->ChangeScene(SceneName::Boot, nullptr, nullptr);
    else Engine::Log::Error("Debug menu: no SceneLoader to restart from the boot scene");
}

void DebugMenu::Init() {
    DebugMenuBase::Init();

    std::string item = AddGroup("アイテム");
    AddIntContent(
        item, "初期配置アイテム数",
        [] {
            GameConfig* c = GameConfig::Instance();
            return c ? static_cast<int>(c->Item().DefaultItemCount()) : 0;
        },
        [](int v) {
            if (GameConfig* c = GameConfig::Instance()) c->Item().SetDefaultItemCount(v);
        },
        1, 100);
    AddButtonContent(item, kRestart, &Restart);

    std::string player = AddGroup("プレイヤー");
    AddIntContent(
        player, "所持アイテム最大数",
        [] {
            GameConfig* c = GameConfig::Instance();
            return c ? static_cast<int>(c->Player().MaxItemStock()) : 0;
        },
        [](int v) {
            if (GameConfig* c = GameConfig::Instance()) c->Player().SetMaxItemStock(v);
        },
        1, 100);
    AddButtonContent(player, kRestart, &Restart);

    std::string debug = AddGroup("デバッグ");
    AddBoolContent(debug, "デバッグON/OFF", &DebugSwitch, ToDebugConfig([](DebugConfig& c, bool v) { c.SetIsOn(v); }));
    // The upper bound is worked out once, here; a stage table loaded later does not widen the
    // range.
    AddIntContent(debug, "ステージ固定", FromDebugConfig([](DebugConfig& c) { return c.FixedStageId(); }),
                  ToDebugConfig([](DebugConfig& c, int v) { c.SetFixedStageId(v); }), 1, MaxStageId());
    AddIntContent(debug, "付き人のアイテム積み(X)", FromDebugConfig([](DebugConfig& c) { return c.CompanionItemStockX(); }),
                  ToDebugConfig([](DebugConfig& c, int v) { c.SetCompanionItemStockX(v); }), 1, 10);
    AddIntContent(debug, "付き人のアイテム積み(Y)", FromDebugConfig([](DebugConfig& c) { return c.CompanionItemStockY(); }),
                  ToDebugConfig([](DebugConfig& c, int v) { c.SetCompanionItemStockY(v); }), 1, 100);
    AddIntContent(debug, "付き人のアイテム積み(Z)", FromDebugConfig([](DebugConfig& c) { return c.CompanionItemStockZ(); }),
                  ToDebugConfig([](DebugConfig& c, int v) { c.SetCompanionItemStockZ(v); }), 1, 10);
    AddFloatContent(debug, "お金の生産間隔倍率",
                    FromDebugConfig([](DebugConfig& c) { return c.MoneyProductionSpeedRate(); }),
                    ToDebugConfig([](DebugConfig& c, float v) { c.SetMoneyProductionSpeedRate(v); }), 0.01f, 1.f);
    AddFloatContent(debug, "金塊の運搬速度倍率", FromDebugConfig([](DebugConfig& c) { return c.GoldCarrySpeedRate(); }),
                    ToDebugConfig([](DebugConfig& c, float v) { c.SetGoldCarrySpeedRate(v); }), 1.f, 5.f);
    AddButtonContent(debug, kRestart, &Restart);
    // What the device performance checker measured and chose (read only: --quality changes it).
    const QV::DevicePerformanceChecker::Result& quality = QV::DevicePerformanceChecker::Last();
    std::string device = AddGroup("端末性能");
    // The label is formatted once, so a later measurement does not change it. A frame time of
    // 16.68 prints as 16.7 ms and an empty source as "default". The empty action makes the button
    // a plain line of text.
    AddButtonContent(device,
                     fmt::format("画質 {} / {:.1f} ms ({})", Engine::QualitySettings::Name(quality.tier), quality.frameMs,
                                 quality.source.empty() ? "default" : quality.source),
                     [] {});
}

}  // namespace Tarn
