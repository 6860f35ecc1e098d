#include "tarn/game/flow/MainGameScene.h"

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Scene.h"
#include "tarn/engine/rx/FrameClock.h"
#include "tarn/game/data/GameConfig.h"
#include "tarn/game/flow/MainGameModel.h"
#include "tarn/game/gimmicks/GimmickConditionModel.h"
#include "tarn/game/gimmicks/GimmickGoalController.h"
#include "tarn/game/data/GimmickKind.h"
#include "tarn/game/services/AdNetworkManager.h"
#include "tarn/game/stage/CameraFraming.h"
#include "tarn/game/stage/CameraManager.h"
#include "tarn/game/stage/ItemImportController.h"
#include "tarn/game/stage/ItemStockController.h"
#include "tarn/game/gimmicks/GimmickGoldController.h"
#include "tarn/game/ui/HudArea.h"
#include "tarn/game/ui/ResultUI.h"
#include "tarn/game/ui/TitleCard.h"
#include "tarn/game/stage/CompanionController.h"
#include "tarn/game/stage/ItemModel.h"
#include "tarn/game/stage/PlayerController.h"
#include "tarn/game/stage/SwipeManager.h"
#include "tarn/game/stage/TransformExtension.h"
#include "tarn/game/level/StageController.h"
#include "tarn/game/level/StageLayout.h"
#include "tarn/game/ui/MainGameUiScene.h"
#include "tarn/game/services/SoundManager.h"

namespace Tarn {

namespace {

// How tall an installation stands, so its roof stays in view too.
constexpr float kInstallationHeight = 3.f;
// Room above the topmost installation for its floating list (the pin and frame stand 106 of the
// canvas's 750 units tall), as a share of the screen's short side.
constexpr float kLabelRoom = 0.15f;
// From the driver's seat to the companion's place on the cab roof, beside and a little behind the
// player (the load fills the bed), in the vehicle's own space.
const Engine::Vector3 kRideFromSeat{-0.3f, 0.f, 0.5f};
// How far a parked vehicle rises as it rocks idling, with some to spare.
constexpr float kIdleRoom = 0.1f;
// How long a stage's opening look at the goal and the first build holds before the camera
// settles behind the player (the settling itself takes the rig's damping time, well under a second).
constexpr float kIntroSeconds = 1.3f;

// Null is skipped, so callers can pass parts that an installation may lack.
void AddPoint(std::vector<Engine::Vector3>& points, const Engine::Component* c) {
    if (c) points.push_back(c->transform()->position());
}

// Adds the import spot itself and, if it has one, the anchor of its floating display, so both
// count for the framing.
void AddImport(std::vector<Engine::Vector3>& points, const ItemImportController* import) {
    if (!import) return;
    AddPoint(points, import);
    if (Engine::Transform* anchor = import->UIPosition()) points.push_back(anchor->position());
}

// What the HUD takes of the screen now.
ScreenInsets HudInsets() {
    return HudArea::Insets(static_cast<float>(Engine::Screen::width()), static_cast<float>(Engine::Screen::height()));
}

// The room a floating list needs above its anchor on this screen.
float LabelRoomPixels() {
    return kLabelRoom * static_cast<float>(std::min(Engine::Screen::width(), Engine::Screen::height()));
}

// Whether any of `points` is drawn on the camera's screen.
bool InFrame(const Engine::Camera& camera, const std::vector<Engine::Vector3>& points) {
    const float w = static_cast<float>(camera.pixelWidth()), h = static_cast<float>(camera.pixelHeight());
    // The box's corners may all lie outside while its middle still shows: test the edges' points too.
    for (std::size_t i = 0; i < points.size(); ++i) {
        for (std::size_t j = i; j < points.size(); ++j) {
            const Engine::Vector3 p = camera.WorldToScreenPoint(0.5f * (points[i] + points[j]));
            if (p.z > 0 && p.x >= 0 && p.x <= w && p.y >= 0 && p.y <= h) return true;
        }
    }
    return false;
}

}  // namespace

std::vector<Engine::Vector3> MainGameScene::VehiclePoints(const GimmickGoalController& goal) {
    std::vector<Engine::Vector3> corners;
    VehiclePoints(goal, corners);
    return corners;
}

void MainGameScene::VehiclePoints(const GimmickGoalController& goal, std::vector<Engine::Vector3>& out) {
    Engine::Transform* seat = goal.CarRoot();
    Engine::Transform* body = seat && seat->parent() ? seat->parent() : goal.transform();
    Engine::Bounds box;
    if (!TransformExtension::DrawnBounds(*body, box)) {
        out.push_back(body->position());
        return;
    }
    const Engine::Vector3 lo = box.min(), hi = box.max();
    for (int i = 0; i < 8; ++i)
        out.push_back({i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z});
}

std::shared_ptr<const WalkArea> MainGameScene::WalkAreaOf(const StageController& stage) {
    Engine::Vector2 min, max;
    auto area = stage.PlotBounds(min, max) ? std::make_shared<WalkArea>(min, max) : std::make_shared<WalkArea>();
    for (GroundBody* body : stage.SolidBodies()) area->AddBody(body);
    return area;
}

std::vector<Engine::Vector3> MainGameScene::IntroPoints(const StageController& stage) {
    std::vector<Engine::Vector3> points;
    auto addGimmick = [&points](const GimmickControllerBase* gimmick) {
        const Engine::Vector3 at = gimmick->transform()->position();
        points.push_back(at);
        points.push_back(at + Engine::Vector3(0, kInstallationHeight, 0));
        AddImport(points, gimmick->ItemImport());
    };
    if (const GimmickGoalController* goal = stage.Goal()) addGimmick(goal);
    // The first installation the player can build now, in the stage's order.
    for (GimmickControllerBase* gimmick : stage.Gimmicks()) {
        if (!gimmick || gimmick == stage.Goal() || !gimmick->gameObject()->activeInHierarchy()) continue;
        const auto& model = gimmick->Model();
        if (!model || model->Level() > 0 || (model->Condition() && !model->Condition()->IsCompleted())) continue;
        addGimmick(gimmick);
        break;
    }
    return points;
}

void MainGameScene::FrameStage() {
    if (!stage || !cameraManager) return;
    Engine::VirtualCamera* vcam = cameraManager->MainVirtualCamera();
    auto* framing = vcam ? vcam->GetComponent<CameraFraming>() : nullptr;
    if (!framing) return;
    // Playing, the camera follows the player; first it looks round at the goal and the first build.
    framing->SetArea({});
    framing->SetInsetsProvider(HudInsets);
    // Following, the view stays on the plot, and the goal with its card stays clear of the HUD
    // while the player is near it (it stands at the plot's far edge, tall enough to reach under
    // the HUD when the view is held there).
    Engine::Vector2 lo, hi;
    if (stage->PlotBounds(lo, hi)) framing->SetPlot(lo, hi);
    else framing->ClearPlot();
    // The vehicle stays parked while the stage plays: its box is measured once (every mesh under
    // it, the load in its bed included, costs as much as the rest of a frame), with room for its
    // idle rocking.
    Engine::Ref<GimmickGoalController> goalRef(stage->Goal());
    auto box = std::make_shared<std::vector<Engine::Vector3>>();
    framing->SetKeptClearProvider([goalRef, box](std::vector<CameraFraming::Upright>& out) {
        const GimmickGoalController* goal = goalRef.Get();
        if (!goal || !goal->gameObject()->activeInHierarchy()) return;
        if (box->size() < 2) *box = VehiclePoints(*goal);
        for (const Engine::Vector3& p : *box) out.push_back({p + Engine::Vector3(0, kIdleRoom, 0), 0.f});
        const ItemImportController* import = goal->ItemImport();
        Engine::Transform* anchor = import ? import->UIPosition() : nullptr;
        if (anchor && import->gameObject()->activeInHierarchy()) out.push_back({anchor->position(), LabelRoomPixels()});
    });
    ScreenInsets labelRoom;
    labelRoom.top = LabelRoomPixels();
    framing->StartIntro(IntroPoints(*stage), kIntroSeconds, labelRoom);
    // Under the start-up title the look round would go unseen: it waits for the title to go.
    if (!TitleCard::IsShowing()) return;
    framing->HoldIntro(true);
    Engine::Ref<CameraFraming> held(framing);
    auto watch = std::make_shared<Engine::Disposable>();
    *watch = Engine::Rx::EveryUpdate().Subscribe([held, watch](const Engine::Unit&) {
        if (TitleCard::IsShowing()) return;
        if (CameraFraming* f = held.Get()) f->HoldIntro(false);
        watch->Dispose();
    });
    watch->AddTo(this);
}

void MainGameScene::FrameVehicle(GimmickGoalController* goal) {
    Engine::VirtualCamera* vcam = cameraManager ? cameraManager->ResultVirtualCamera() : nullptr;
    auto* framing = vcam ? vcam->GetComponent<CameraFraming>() : nullptr;
    if (!framing || !goal) return;
    // Read every frame: the close-up keeps the whole vehicle in view while it pulls away.
    Engine::Ref<GimmickGoalController> goalRef(goal);
    framing->SetAreaProvider([goalRef](std::vector<Engine::Vector3>& out) {
        if (goalRef) VehiclePoints(*goalRef, out);
    });
    framing->SetInsetsProvider(HudInsets);
}

void MainGameScene::Initialize(Callback callBackOnLoaded) {
    // Returns at once while loading goes on in the coroutine; the loader's callback runs at the
    // end of Load.
    Engine::Forget(Load(std::move(callBackOnLoaded)));
}

Engine::Task<> MainGameScene::Load(Callback onCompleted) {
    auto op = Engine::SceneManager::LoadScene("MainGameUi", Engine::LoadSceneMode::Additive);
    Engine::TaskCompletionSource<> loaded;
    op->OnCompleted([loaded](Engine::AsyncOperation&) mutable { loaded.TrySetResult(); });
    co_await loaded.GetTask();
    if (!IsAlive()) co_return;
    if (op->failed()) throw std::runtime_error("the MainGameUi scene could not be loaded: " + op->error());

    if (auto* ui = MainGameUiScene::Instance()) ui->Initialize(mainCamera.Get());
    ChangeState(GameState::StageSetup);
    TitleCard::LoadingDone();
    if (auto* sound = SoundManager::Instance()) sound->PlayBGM("BGM", -1);
    if (onCompleted) onCompleted();
}

void MainGameScene::ChangeState(GameState next) {
    // Ends the old state's subscriptions and timers before the new state adds its own. Otherwise
    // the level-up handler of Main would still react during the result.
    stateDisposable.Clear();
    state = next;
    // The callbacks hold a reference instead of `this`, because some run much later, for instance
    // after an advert; if the scene is gone by then they do nothing.
    Engine::Ref<MainGameScene> self(this);
    auto then = [self](GameState following) {
        return [self, following] {
            if (self) self->ChangeState(following);
        };
    };
    switch (next) {
        case GameState::StageSetup: PlayStageSetup(then(GameState::Main)); break;
        case GameState::Main: PlayMain(then(GameState::Result)); break;
        case GameState::Result: PlayResult(then(GameState::Ad)); break;
        case GameState::Ad: PlayAd(then(GameState::StageSetup)); break;
    }
}

void MainGameScene::PlayStageSetup(Callback onCompleted) {
    auto* model = MainGameModel::Instance();
    model->StartGame();

    if (auto* old = stage.Get()) Engine::Destroy(old->gameObject());
    stage = nullptr;
    if (!stageTemplate) {
        Engine::Log::Error("MainGameScene: no stage template is set");
        return;
    }
    stage = Engine::Instantiate<StageController>(*stageTemplate, transform());
    if (!stage) return;
    // One template for every stage; the stage row's layout (if any) arranges it first.
    if (const StageLayouts* layouts = StageLayouts::Instance(); layouts && model->Stage())
        if (const StageLayout* layout = layouts->ForStage(model->Stage()->RowId())) ApplyStageLayout(*stage, *layout);
    stage->Initialize(model->Stage());

    if (auto* old = player.Get()) Engine::Destroy(old->gameObject());
    player = nullptr;
    if (!playerTemplate) {
        Engine::Log::Error("MainGameScene: no player template is set");
        return;
    }
    player = Engine::Instantiate<PlayerController>(*playerTemplate, stage->PlayerRoot());
    if (!player) return;
    player->Initialize();
    player->StartGame(model->Player());
    player->SetWalkArea(WalkAreaOf(*stage));

    if (auto* cameras = cameraManager.Get()) {
        cameras->SetCameraType(CameraType::Main);
        cameras->SetTarget(player->transform());
    }
    FrameStage();
    if (onCompleted) onCompleted();
}

void MainGameScene::PlayMain(Callback onCompleted) {
    if (auto* swipe = SwipeManager::Instance()) swipe->SetSwipeValid(true);
    if (!stage) return;
    if (auto* ui = MainGameUiScene::Instance()) {
        if (auto* main = ui->Main()) stateDisposable.Add(main->StartGame(stage.Get(), MainGameModel::Instance()->Player()));
    }
    stateDisposable.Add(stage->OnGimmickLevelupAsObservable().Subscribe(
        [onCompleted](const std::shared_ptr<GimmickModel>& gimmick) {
            if (!gimmick) return;
            if (auto playerModel = MainGameModel::Instance()->Player()) playerModel->SetStockItem(gimmick->ProduceItemType());
            const bool goal = GimmickKinds::Of(gimmick->Type()).isGoal;
            if (!goal) MainGameModel::Instance()->EndTutorial();
            if (goal && onCompleted) onCompleted();
        }));
}

void MainGameScene::PlayResult(Callback onCompleted) {
    MainGameModel::Instance()->EndGame();
    // A finger still down from the last payment steers nothing now, so no stick is drawn over the result.
    if (auto* swipe = SwipeManager::Instance()) swipe->SetSwipeValid(false);
    if (!stage || !player) return;
    Engine::Ref<CameraManager> cameras = cameraManager;
    if (cameras) {
        cameras->SetCameraType(CameraType::Result);
        cameras->SetTarget(player->transform());
    }
    GimmickGoalController* goal = stage->Goal();
    if (!goal) {
        Engine::Log::Error("MainGameScene: the stage has no goal; the result cannot play");
        return;
    }
    goal->HideItemImport();
    Engine::Ref<GimmickGoalController> goalRef(goal);
    Engine::Ref<MainGameScene> self(this);
    // The goal's received items, read before the drive-off clears anything.
    std::vector<std::shared_ptr<ItemModel>> delivered;
    if (goal->Model() && goal->Model()->ItemImport())
        for (const auto& item : goal->Model()->ItemImport()->Items())
            if (item) delivered.push_back(std::make_shared<ItemModel>(item->Type(), item->Max(), item->Max()));
    const std::int32_t stageID = stage->Model() ? stage->Model()->Id() : 0;
    // After the drive-off the result screen waits for Next; the advert comes after it. It comes
    // once, as soon as the vehicle is out of the picture or its drive is over.
    auto shown = std::make_shared<bool>(false);
    auto showResult = [shown, stageID, delivered, onCompleted] {
        if (*shown) return;
        *shown = true;
        ResultUI* result = MainGameUiScene::Instance() ? MainGameUiScene::Instance()->Result() : nullptr;
        if (!result) {
            if (onCompleted) onCompleted();
            return;
        }
        result->Show(stageID, delivered, onCompleted);
    };
    Engine::Ref<Engine::Camera> camera = mainCamera;
    player->PlayResultMotion(goal->CarRoot(), [self, goalRef, cameras, camera, showResult] {
        if (!self) return;
        float wait = 0.f;
        if (auto* config = GameConfig::Instance()) wait = config->Result().MoveWait();
        self->stateDisposable.Add(Engine::Rx::Timer(wait).Subscribe([self, goalRef, cameras, camera, showResult] {
            if (!goalRef || !self) return;
            goalRef->PlayResultAnimation(
                [cameras] {
                    if (cameras) cameras->SetTarget(nullptr);
                },
                showResult);
            // Once the camera has let the vehicle go, empty ground is all that is left to see.
            self->stateDisposable.Add(Engine::Rx::EveryLateUpdate().Subscribe([goalRef, camera, showResult](const Engine::Unit&) {
                if (goalRef && camera && !InFrame(*camera, VehiclePoints(*goalRef))) showResult();
            }));
        }));
    });
    RideAlong(goal);
    FrameVehicle(goal);
}

// Puts the companion on the vehicle. Without a companion, a seat or a parent of the seat it stays
// where it is, and the result plays on without it.
void MainGameScene::RideAlong(GimmickGoalController* goal) {
    CompanionController* companion = player ? player->Companion() : nullptr;
    Engine::Transform* seat = goal ? goal->CarRoot() : nullptr;
    if (!companion || !seat || !seat->parent()) return;
    // The companion climbs onto the cab beside the player, where the load does not hide it, and leaves with it.
    companion->transform()->SetParent(seat->parent(), false);
    // Companion and seat now share a parent, so their local positions can be added: a seat at (1,
    // 2, 3) puts the companion at (0.7, 2, 3.5).
    companion->transform()->SetLocalPosition(seat->localPosition() + kRideFromSeat);
    companion->transform()->SetLocalRotation(seat->localRotation());
}

void MainGameScene::PlayAd(Callback onCompleted) {
    auto* ads = AdNetworkManager::Instance();
    auto stageModel = MainGameModel::Instance()->Stage();
    // The stage model is still that of the stage just cleared, since StartGame runs only in the
    // next setup. So no advert follows stage 1, and the earliest one comes after stage 2.
    bool skip = MainGameModel::IsHideBanner || !ads || !ads->IsInterstitialValid() || (stageModel && stageModel->Id() == 1);
    if (skip) {
        if (onCompleted) onCompleted();
        return;
    }
    if (auto* sound = SoundManager::Instance()) sound->Mute(true);
    // Serves as both callbacks of ShowInterstitial, so whichever of them runs turns the sound back
    // on and moves the loop on to the next stage.
    auto resume = [onCompleted] {
        if (auto* sound = SoundManager::Instance()) sound->Mute(false);
        if (onCompleted) onCompleted();
    };
    ads->ShowInterstitial(resume, resume);
}

}  // namespace Tarn
