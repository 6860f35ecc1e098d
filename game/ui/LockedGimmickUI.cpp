/*
 * Builds, in code, the ghost of a locked installation: an outline on the ground and a card with a
 * lock and a caption. Create measures the footprint once, makes the rectangles and then ties three
 * subscriptions to the new component. One moves the card, one shows or hides the whole ghost as
 * the lock state changes, and one calls PlaceOutline to project the footprint through the camera.
 */
#include "tarn/game/ui/LockedGimmickUI.h"

#include <algorithm>
#include <array>
#include <limits>

#include "tarn/engine/content/Assets.h"
#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Watch.h"
#include "tarn/engine/render/Renderer.h"
#include "tarn/engine/ui/Image.h"
#include "tarn/engine/ui/RectTransformUtility.h"
#include "tarn/engine/ui/Sprite.h"
#include "tarn/game/gimmicks/GimmickConditionModel.h"
#include "tarn/game/gimmicks/GimmickControllerBase.h"
#include "tarn/game/stage/ItemImportController.h"
#include "tarn/game/ui/ImportItemList.h"
#include "tarn/game/ui/ScreenFollow.h"

namespace Tarn {

namespace {

// The name the import lists give an installation of that type ("BUILD CASH PRESS" less "BUILD ").
std::string NameOf(GimmickType type) {
    std::string heading = ImportItemList::Heading(type, 0);
    const std::string prefix = "BUILD ";
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test. A heading without the prefix comes back whole.
    return heading.rfind(prefix, 0) == 0 ? heading.substr(prefix.size()) : heading;
}

}  // namespace

std::string LockedGimmickUI::UnlockText(const GimmickConditionModel* condition) {
    // Only a GimmickClear condition is read here: Param1 is the gimmick type and Param3 the level.
    if (!condition || condition->Type() != GimmickConditionType::GimmickClear) return "";
    const auto type = static_cast<GimmickType>(condition->Param1());
    std::string name = NameOf(type);
    // A bare "BUILD" lacks the prefix's trailing space, so NameOf returns it unchanged. It names
    // no installation and counts as no name.
    if (name.empty() || name == "BUILD") return "";
    // Level 2 turns "CASH PRESS" into "CASH PRESS LV 2", while 0 or 1 adds nothing.
    if (condition->Param3() > 1) name += " LV " + std::to_string(condition->Param3());
    return name;
}

LockedGimmickUI* LockedGimmickUI::Create(Engine::RectTransform* parent, GimmickControllerBase* gimmick,
                                         Engine::Camera* mainCamera, Engine::Camera* uiCamera) {
    // Checked before anything is created, so a null result leaves no half-built object under the
    // parent.
    if (!parent || !gimmick || !gimmick->Model()) return nullptr;
    Engine::RectTransform* root = Engine::RectTransform::Create("Locked " + gimmick->gameObject()->Name(), parent);
    // The root stretches over its parent, and PlaceOutline works in its local units.
    root->SetLayoutValues({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0});
    auto* self = root->gameObject()->AddComponent<LockedGimmickUI>();
    self->gimmick = gimmick;
    self->mainCamera = mainCamera;
    self->uiCamera = uiCamera;

    // The footprint: what the installation draws on the ground, its import point left out.
    float x0 = std::numeric_limits<float>::infinity(), x1 = -x0, z0 = x0, z1 = -x0;
    ItemImportController* point = gimmick->ItemImport();
    // The argument true asks for inactive children as well, since a locked installation is not
    // drawn.
    for (auto* r : gimmick->gameObject()->GetComponentsInChildren<Engine::MeshRenderer>(true)) {
        if (point && r->transform()->IsChildOf(point->transform())) continue;
        const Engine::Bounds b = r->bounds();
        x0 = std::min(x0, b.center.x - b.extents.x), x1 = std::max(x1, b.center.x + b.extents.x);
        z0 = std::min(z0, b.center.z - b.extents.z), z1 = std::max(z1, b.center.z + b.extents.z);
    }
    // The bounds start inverted at infinity, so without a renderer this test fails and the default
    // half sizes of 1.2 remain.
    if (x1 > x0 && z1 > z0) {
        const Engine::Vector3 at = gimmick->transform()->position();
        // The outline is centred on the installation's position, so the farther side counts. Drawn
        // from 0.5 left to 2 right of it, the half width is 2. A reach of 4 is cut to 2.6, and one
        // of 0.3 is raised to 0.8.
        self->halfX = std::clamp(std::max(x1 - at.x, at.x - x0), 0.8f, 2.6f);
        self->halfZ = std::clamp(std::max(z1 - at.z, at.z - z0), 0.8f, 2.6f);
    }

    Engine::RectTransform* ghost = Engine::RectTransform::Create("Outline", root);
    // The size of 10 by 10 only lasts until PlaceOutline first sets the real one.
    ghost->SetLayoutValues({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 10});
    auto* image = ghost->gameObject()->AddComponent<Engine::UI::Image>();
    image->SetSprite(Engine::Assets::Load<Engine::Sprite>("UI/Guide/Ghost"));
    image->SetType(Engine::UI::Image::Type::Sliced);
    // Raycasts are off on each graphic of the ghost, so it doesn't catch touches meant for what
    // lies beneath.
    image->SetRaycastTarget(false);
    self->outline = ghost;

    // The lock and the caption follow the installation like its price does, stepping aside too.
    Engine::RectTransform* label = Engine::RectTransform::Create("Label", root);
    label->SetLayoutValues({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 10});
    self->card = label;
    // The follow moves the small Label, and the visible card hangs centred under it and goes
    // along.
    Engine::RectTransform* body = Engine::RectTransform::Create("Body", label);
    body->SetLayoutValues({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {196, 92});
    auto* back = body->gameObject()->AddComponent<Engine::UI::Image>();
    back->SetSprite(Engine::Assets::Load<Engine::Sprite>("UI/Panel"));
    back->SetType(Engine::UI::Image::Type::Sliced);
    back->SetColor({1, 1, 1, 0.85f});
    back->SetRaycastTarget(false);
    Engine::RectTransform* lock = Engine::RectTransform::Create("Lock", body);
    lock->SetLayoutValues({0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {34, 34});
    lock->SetAnchoredPosition({0, -4});
    auto* lockImage = lock->gameObject()->AddComponent<Engine::UI::Image>();
    lockImage->SetSprite(Engine::Assets::Load<Engine::Sprite>("UI/Guide/Lock"));
    lockImage->SetPreserveAspect(true);
    lockImage->SetRaycastTarget(false);
    Engine::RectTransform* text = Engine::RectTransform::Create("Caption", body);
    // The caption takes the bottom 4 to 54 units of the 92-unit body, and the lock the top 4 to
    // 38. The two just meet, so making either one taller needs a taller body.
    text->SetLayoutValues({0, 0}, {1, 0}, {0.5f, 0}, {-10, 50});
    text->SetAnchoredPosition({0, 4});
    auto* caption = text->gameObject()->AddComponent<Engine::UI::Text>();
    caption->SetFontSize(19);
    caption->SetAlignment(Engine::UI::TextAnchor::MiddleCenter);
    caption->SetColor({0.25f, 0.28f, 0.33f, 1});
    caption->SetRaycastTarget(false);
    self->caption = caption;
    ScreenFollow::Follow(label, mainCamera, uiCamera, gimmick->transform()).AddTo(self);

    // The watch below captures this shared pointer, which keeps the model alive for it.
    std::shared_ptr<GimmickModel> model = gimmick->Model();
    // Only what something on the stage will unlock gets a ghost; an installation the stage does
    // not use stays out of sight.
    Engine::ObserveEveryValueChanged(self, [model] { return model->IsLocked(); })
        .Subscribe([self, model](const bool& locked) {
            // The condition is read anew whenever the lock state changes. If it names nothing, the
            // ghost stays hidden even while the model is locked.
            const std::string what = UnlockText(model->Condition().get());
            if (auto* c = self->caption.Get()) c->SetText("AFTER\n" + what);
            const bool shown = locked && !what.empty();
            if (self->gameObject()->activeSelf() != shown) self->gameObject()->SetActive(shown);
        })
        .AddTo(self);
    // Running after the cameras have moved keeps the outline from trailing a frame behind the
    // ground.
    ScreenFollow::AfterCamerasMoved().Subscribe([self] { self->PlaceOutline(); }).AddTo(self);
    return self;
}

// Projects the four footprint corners to the screen and on into the root's local units, then fits
// the outline to the upright box around them. Perspective can turn the footprint into a slanted
// shape, and the box encloses all of it.
void LockedGimmickUI::PlaceOutline() {
    Engine::Camera* camera = mainCamera.Get();
    GimmickControllerBase* g = gimmick.Get();
    Engine::RectTransform* ghost = outline.Get();
    auto* self = GetComponent<Engine::RectTransform>();
    if (!camera || !g || !ghost || !self || !gameObject()->activeInHierarchy()) return;
    const Engine::Vector3 at = g->transform()->position();
    float x0 = std::numeric_limits<float>::infinity(), x1 = -x0, y0 = x0, y1 = -x0;
    for (const Engine::Vector3& c : std::array<Engine::Vector3, 4>{
             at + Engine::Vector3(-halfX, 0, -halfZ), at + Engine::Vector3(halfX, 0, -halfZ),
             at + Engine::Vector3(-halfX, 0, halfZ), at + Engine::Vector3(halfX, 0, halfZ)}) {
        const Engine::Vector3 s = camera->WorldToScreenPoint(c);
        // A corner not in front of the camera has no usable screen point. One such corner abandons
        // the update, and the outline keeps its last place. Written this way, the test also
        // rejects NaN.
        if (!(s.z > 0)) return;
        Engine::Vector2 local;
        if (!Engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(self, {s.x, s.y}, uiCamera.Get(), local)) return;
        x0 = std::min(x0, local.x), x1 = std::max(x1, local.x), y0 = std::min(y0, local.y), y1 = std::max(y1, local.y);
    }
    ghost->SetSizeDelta({x1 - x0, y1 - y0});
    // The pivot is central, so the box's middle is the position. Corners spanning x 100 to 180 and
    // y -40 to 20 give a size of 80 by 60 at (140, -10).
    ghost->SetLocalPosition({(x0 + x1) * 0.5f, (y0 + y1) * 0.5f, 0});
}

}  // namespace Tarn
