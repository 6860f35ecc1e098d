#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tarn/engine/core/Bounds.h"
#include "tarn/engine/core/Event.h"
#include "tarn/engine/core/Math.h"
#include "tarn/engine/core/Object.h"
#include "tarn/engine/input/Input.h"
#include "tarn/game/bot/AutoplayFinger.h"
#include "tarn/game/bot/AutoplayPolicy.h"

namespace Engine::UI {
class Button;
}

namespace Tarn {

class AdsCanvasPresenter;
class GimmickControllerBase;
class ItemImportController;
class ItemStockController;
class MainGameScene;
class PlayerController;
class StageController;

struct AutoplaySettings {
    AutoplayPolicy policy = AutoplayPolicy::BuyAll;
    // Draws the order of AutoplayPolicy::Random.
    std::uint64_t seed = 1;
    // Clears after which the bot stops; 0 plays on.
    int stages = 0;
    // Game time without any change in the game before the bot gives up.
    float stallSeconds = 60.f;
};

// One cleared stage as the bot saw it.
struct AutoplayStageReport {
    int stage = 0;
    // Game time from the stage being ready to play to the goal's level-up.
    double seconds = 0;
    // Items the player paid into import points (installations, the gold mine's energy, the goal).
    int bills = 0;
    int gold = 0;
    // Levels bought: every build and upgrade of an installation.
    int upgrades = 0;
};

// "stage 3: 1:24.5 (84.5 s), bills 165, gold 0, upgrades 3"
std::string FormatAutoplayStage(const AutoplayStageReport& report);

// Plays the game as a player would, through the touch input alone: it looks at the stage (the
// piles, the import points and what they still want), walks the character there with a drag,
// stands still to pay, taps adverts away, and goes on stage after stage. Added as an input
// source, it is polled once a frame before the input is applied.
//
// It builds or upgrades what is open (as far as its policy buys), feeds the gold mine while the
// goal still wants gold that is not on its way, collects from the fullest pile, and walks around
// solid obstacles. After each clear it reports the stage; it ends after `stages` clears, or when
// nothing in the game has changed for `stallSeconds` of game time (then `diagnostic` says where
// it was and what it was trying).
class AutoplayBot final : public Engine::InputSource {
public:
    enum class Outcome { Playing = 0, Finished = 1, Stalled = 2 };

    explicit AutoplayBot(AutoplaySettings settings = {});
    ~AutoplayBot() override;

    void Poll(long frame, std::vector<Engine::InputEvent>& out) override;
    // Done once it has ended and its finger is up.
    bool Finished() const override { return outcome_ != Outcome::Playing && !finger_.IsDown(); }

    Outcome outcome() const { return outcome_; }
    const std::string& diagnostic() const { return diagnostic_; }
    const std::vector<AutoplayStageReport>& reports() const { return reports_; }
    const AutoplaySettings& settings() const { return settings_; }
    // What the bot is doing now, in words.
    std::string Doing() const;

    // Raised after each clear, and once when the bot ends (finished or stalled).
    Engine::Event<const AutoplayStageReport&>& stageCleared() { return stageCleared_; }
    Engine::Event<Outcome>& ended() { return ended_; }

private:
    enum class Task { None = 0, Collect = 1, Deliver = 2, Wait = 3 };
    enum class ImportKind { Buy = 0, Energy = 1, Goal = 2 };

    // What a pile or point is called: words, then the installation's name if there is one. The
    // view is made every frame, so the words are put together only for the plan.
    struct Naming {
        const char* words = "";
        const std::string* of = nullptr;  // the installation's name, for this frame
        std::string Text() const { return of ? words + *of : words; }
    };
    struct ImportInfo {
        ItemImportController* point = nullptr;
        ImportKind kind = ImportKind::Buy;
        Naming name;
        int wantBills = 0;
        int wantGold = 0;
        int rank = 0;  // purchases: lower ranks are bought first
        bool beforeEnergy = false;  // bought before the gold mine's energy is paid
    };
    struct PileInfo {
        ItemStockController* pile = nullptr;
        Naming name;
        int bills = 0;
        int gold = 0;
        // Items per second it gains while nobody collects (0 for the stage's own pile).
        float rate = 0;
        bool goldPile = false;
    };
    // The stage as the bot sees it on this frame.
    struct View {
        PlayerController* player = nullptr;
        Engine::Vector3 at{0, 0, 0};
        int bills = 0, gold = 0, carried = 0, capacity = 0;
        std::vector<PileInfo> piles;
        std::vector<ImportInfo> buys;  // in the order the policy buys them
        std::optional<ImportInfo> energy;
        std::optional<ImportInfo> goal;
        int goalGold = 0;       // gold the goal still wants
        int goldComing = 0;     // gold on its way to the player: piles, drop point, workers' hands
    };
    struct Plan {
        Task task = Task::None;
        Engine::Ref<ItemStockController> pile;
        Engine::Ref<ItemImportController> import;
        std::string name;
    };

    void Track(MainGameScene* scene, double now);
    void EndStage(double now);
    void CheckProgress(MainGameScene* scene, double now);
    void Stall(MainGameScene* scene);
    void End(Outcome outcome);

    bool Observe(MainGameScene* scene, View& view);
    // The import the next bills go to, and how many it still takes.
    const ImportInfo* BillTarget(const View& view, int& need) const;
    Plan Choose(const View& view) const;
    bool StillGood(const Plan& plan, const View& view) const;
    void Act(const View& view, std::vector<Engine::InputEvent>& out);
    void WalkTo(const View& view, const Engine::Bounds& area, std::vector<Engine::InputEvent>& out);
    void TapAdverts(std::vector<Engine::InputEvent>& out);
    void RefreshObstacles(StageController* stage);

    AutoplaySettings settings_;
    AutoplayFinger finger_;
    Outcome outcome_ = Outcome::Playing;
    std::string diagnostic_;
    std::vector<AutoplayStageReport> reports_;
    Engine::Event<const AutoplayStageReport&> stageCleared_;
    Engine::Event<Outcome> ended_;

    // The ad overlay's close button while a full-screen advert shows, from the presenter the bot
    // keeps (found once, not by name every frame).
    Engine::UI::Button* AdvertCloseButton();
    std::weak_ptr<AdsCanvasPresenter> adsPresenter_;

    Engine::Ref<MainGameScene> scene_;
    Plan plan_;
    // Counts and position behind the current plan, for the diagnostic (put in words only when asked).
    struct Seen {
        bool any = false;
        int bills = 0, gold = 0, capacity = 0;
        float x = 0, z = 0;
    };
    Seen lastView_;
    View view_;  // this frame's, its lists kept from frame to frame
    std::vector<std::pair<int, ImportInfo>> rankedBuys_;

    // The stage being played.
    Engine::Ref<StageController> stage_;
    bool playing_ = false;
    AutoplayStageReport current_;
    double stageStart_ = 0;
    int lastBills_ = 0, lastGold_ = 0, lastLevels_ = 0;

    // Progress: a fingerprint of every count in the game, and when it last changed.
    std::uint64_t lastPrint_ = 0;
    double lastChange_ = 0;
    bool printed_ = false;

    // Solid obstacles' ground areas, looked up again now and then.
    std::vector<Engine::Bounds> obstacles_;
    long obstaclesFrame_ = -1000;
    long frame_ = 0;
    double adSeen_ = -1;
};

}  // namespace Tarn
