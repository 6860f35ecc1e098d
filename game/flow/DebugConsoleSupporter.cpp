/*
 * Fits the debug console's canvases and trigger to the screen. DoSetup finds the console's root
 * and watches its child count; each report sends the scalers found below it to SetupCanvas, which
 * sets up each one once. The subscription owns the supporter, so it lives on after Setup returns.
 */
#include "tarn/game/flow/DebugConsoleSupporter.h"

#include <algorithm>

#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/core/Watch.h"
#include "tarn/engine/rx/FrameClock.h"
#include "tarn/engine/ui/Canvas.h"
#include "tarn/engine/ui/RectTransform.h"
#include "tarn/engine/ui/SafeArea.h"
#include "tarn/framework/devtools/DebugConsole.h"

namespace Tarn {

void DebugConsoleSupporter::Setup() {
    Engine::Log::Info("DebugConsoleSupporter: fitting the debug console to the screen");
    // Must be owned by a shared pointer, or weak_from_this() in DoSetup would yield null and
    // nothing would keep the supporter alive.
    auto supporter = std::make_shared<DebugConsoleSupporter>();
    supporter->DoSetup();
    Engine::Log::Info("DebugConsoleSupporter: debug console fitted");
}

void DebugConsoleSupporter::DoSetup() {
    Engine::GameObject* found = Engine::Runtime::Current().Find(QV::DebugConsole::RootObjectName);
    root = found;
    if (!found) {
        Engine::Log::ErrorF("DebugConsoleSupporter: the debug console's root \"{}\" is missing",
                            QV::DebugConsole::RootObjectName);
    } else {
        auto keep = weak_from_this().lock();
        Engine::Ref<Engine::GameObject> watched(found);
        // The console makes its panels when they are first opened, so canvases appear later.
        Engine::ObserveEveryValueChanged(found, [watched] { return watched->transform()->childCount(); })
            .Subscribe([this, keep, watched](const int&) {
                if (!watched) return;
                for (auto* scaler : watched->GetComponentsInChildren<Engine::UI::CanvasScaler>(true)) SetupCanvas(scaler);
            });
    }
    // Also runs when the root is missing; the trigger is then not found either, and a second error
    // is logged.
    SetupTriggerSize();
}

void DebugConsoleSupporter::SetupTriggerSize() {
    Engine::RectTransform* trigger = nullptr;
    if (Engine::GameObject* r = root.Get()) {
        for (auto* rect : r->GetComponentsInChildren<Engine::RectTransform>(true)) {
            if (rect->gameObject()->Name() == QV::DebugConsole::TriggerContainerName) {
                trigger = rect;
                break;
            }
        }
    }
    if (!trigger) {
        Engine::Log::ErrorF("DebugConsoleSupporter: the debug console's trigger container \"{}\" is missing",
                            QV::DebugConsole::TriggerContainerName);
        return;
    }
    trigger->SetSizeDelta(Engine::Vector2(TriggerSize));
}

void DebugConsoleSupporter::SetupCanvas(Engine::UI::CanvasScaler* canvasScaler) {
    if (!canvasScaler) return;
    // The watcher passes in known scalers again on each change. Without this check they would get
    // another nested container and another SafeArea each time.
    if (std::any_of(canvasScalerList.begin(), canvasScalerList.end(),
                    [&](const auto& s) { return s.Get() == canvasScaler; }))
        return;
    canvasScalerList.emplace_back(canvasScaler);

    canvasScaler->SetUiScaleMode(Engine::UI::CanvasScaler::ScaleMode::ScaleWithScreenSize);
    canvasScaler->SetReferenceResolution(Engine::Vector2(Resolution));
    // The whole reference stays inside the screen, so the trigger keeps its share of the shorter side.
    canvasScaler->SetScreenMatchMode(Engine::UI::CanvasScaler::ScreenMatchMode::Expand);

    Engine::GameObject* canvasObject = canvasScaler->gameObject();
    if (auto* canvas = canvasObject->GetComponent<Engine::Canvas>()) {
        Engine::Ref<Engine::Canvas> target(canvas);
        // Shared with the callback so that it can end its own subscription.
        auto sub = std::make_shared<Engine::Disposable>();
        *sub = Engine::Rx::EveryUpdate().Subscribe([target, sub] {
            if (!target) return sub->Dispose();
            target->SetSortingLayerName(CanvasLayerName);
            // The layer name is set again on each update while it reads back as set; the first
            // time it does not, the updates stop.
            if (target->sortingLayerName() != CanvasLayerName) sub->Dispose();
        });
        canvas->AddDisposable(*sub);
    }

    // The children are listed before the container is created. Otherwise the container would be
    // among them, and moving children while counting through them would skip some.
    std::vector<Engine::Transform*> children;
    Engine::Transform* canvasTransform = canvasObject->transform();
    for (int i = 0; i < canvasTransform->childCount(); ++i) children.push_back(canvasTransform->GetChild(i));
    Engine::RectTransform* container = Engine::RectTransform::Create(SafeAreaContainerName, canvasTransform);
    // Anchors at opposite corners with a zero size delta make the container fill the canvas.
    container->SetAnchors({0, 0}, {1, 1});
    container->SetSizeDelta({0, 0});
    for (Engine::Transform* child : children) child->SetParent(container->transform(), false);

    auto* safeArea = canvasObject->AddComponent<Engine::UI::SafeArea>();
    // The safe area gets the container as its panel, so the former direct children follow it
    // together while the canvas itself is not the panel.
    safeArea->SetPanel(container);
}

}  // namespace Tarn
