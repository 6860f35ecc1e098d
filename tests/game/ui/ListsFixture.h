/*
 * Sets up the scene that the list and marker tests share: a tagged game camera looking at the
 * origin, and a canvas drawn by a second camera. Tests put widgets under `root` with `Make`, step
 * frames, and compare the widget's pixel position from `OnScreen` with that of a world point from
 * `Projected`. `Row` and `ShownCounts` serve the two ends of a list test, the table going in and
 * the texts coming out.
 */
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "tarn/engine/content/Assets.h"
#include "tarn/engine/content/Template.h"
#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/render/Camera.h"
#include "tarn/engine/ui/Canvas.h"
#include "tarn/engine/ui/CanvasScaler.h"
#include "tarn/engine/ui/RectTransform.h"
#include "tarn/engine/ui/RectTransformUtility.h"
#include "tarn/engine/ui/Text.h"
#include "tarn/game/data/GimmickMaster.h"
#include "tarn/game/gimmicks/GimmickModel.h"
#include "tarn/tests/game/ui/UiFixture.h"

namespace UiTest {

// A game camera over the world and a UI canvas seen by its own camera, laid out like the main
// game UI scene, with gimmick models made from a small table.
class ListsFixture : public UiFixture {
protected:
    ListsFixture() {
        auto* camGo = Engine::GameObject::Create("MainCamera");
        camGo->SetTag("MainCamera");
        mainCamera = camGo->AddComponent<Engine::Camera>();
        camGo->transform()->SetPosition({0, 10, -10});
        camGo->transform()->LookAt(Engine::Vector3(0, 0, 0));

        auto* uiGo = Engine::GameObject::Create("UICamera");
        uiCamera = uiGo->AddComponent<Engine::Camera>();
        // Clearing depth only keeps the game camera's picture under the UI, and the higher depth
        // below makes this camera draw after it.
        uiCamera->SetClearFlags(Engine::CameraClearFlags::Depth);
        uiCamera->SetCullingMask(0);
        uiCamera->SetDepth(10);
        uiGo->transform()->SetPosition({0, 0, -1000});

        canvasRect = Engine::RectTransform::Create("Canvas");
        auto* canvas = canvasRect->gameObject()->AddComponent<Engine::Canvas>();
        canvas->SetRenderMode(Engine::RenderMode::ScreenSpaceCamera);
        canvas->SetWorldCamera(uiCamera);
        auto* scaler = canvasRect->gameObject()->AddComponent<Engine::UI::CanvasScaler>();
        scaler->SetUiScaleMode(Engine::UI::CanvasScaler::ScaleMode::ScaleWithScreenSize);
        scaler->SetReferenceResolution({1334, 750});
        scaler->SetMatchWidthOrHeight(1);
        root = Stretched("Root", canvasRect);
    }

    // Anchors at the parent's two opposite corners with no extra size make the element fill its
    // parent at any screen size.
    static Engine::RectTransform* Stretched(const char* name, Engine::RectTransform* parent) {
        auto* r = Engine::RectTransform::Create(name, parent);
        r->SetLayoutValues({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0});
        return r;
    }

    template <class T>
    T* Make(const std::string& address, Engine::Transform* parent) {
        // A failed load is recorded but doesn't end the test, so the result may be null and needs
        // a check before use.
        auto t = Engine::Assets::Load<Engine::Template>(address);
        EXPECT_TRUE(t) << address;
        return t ? Engine::Instantiate<T>(*t, parent) : nullptr;
    }

    // Wants left out stay 0, which is how a last level without wants is written. Conditions aren't
    // set here; a test changes them on the returned copy before putting it in the table.
    static Tarn::GimmickMaster::Param Row(Tarn::GimmickType type, int id, int level, int wantType1 = 0, int want1 = 0,
                                          int wantType2 = 0, int want2 = 0) {
        Tarn::GimmickMaster::Param p;
        p.type = static_cast<int>(type);
        p.id = id;
        p.level = level;
        p.itemType1 = wantType1;
        p.itemQuantity1 = want1;
        p.itemType2 = wantType2;
        p.itemQuantity2 = want2;
        return p;
    }

    // Count texts of the entries shown under `listRoot`, in order.
    static std::vector<std::string> ShownCounts(Engine::Transform* listRoot) {
        std::vector<std::string> out;
        for (int i = 0; i < listRoot->childCount(); ++i) {
            Engine::GameObject* entry = listRoot->GetChild(i)->gameObject();
            // Destroy is deferred, so an entry already dropped can still be a child here and would
            // be counted without this check.
            if (entry->IsPendingDestroy() || !entry->activeInHierarchy()) continue;
            auto* count = entry->transform()->Find("Count");
            // An entry with no Count child gives "?", so the comparison fails with a readable text
            // instead of on a null pointer.
            out.push_back(count ? count->gameObject()->GetComponent<Engine::UI::Text>()->text() : "?");
        }
        return out;
    }

    // Where the UI camera shows an element's pivot, in screen pixels.
    Engine::Vector2 OnScreen(Engine::RectTransform* element) const {
        // The element lies on the canvas of the UI camera, so it must be projected with that one;
        // the main camera would give another point.
        return Engine::RectTransformUtility::WorldToScreenPoint(uiCamera, element->position());
    }
    Engine::Vector2 Projected(const Engine::Vector3& world) const {
        // The conversion drops the depth, so the result doesn't tell whether the point lies behind
        // the camera. Compare only points in front of it.
        return Engine::Vector2(mainCamera->WorldToScreenPoint(world));
    }

    Engine::Camera* mainCamera = nullptr;
    Engine::Camera* uiCamera = nullptr;
    Engine::RectTransform* canvasRect = nullptr;
    Engine::RectTransform* root = nullptr;
};

}  // namespace UiTest
