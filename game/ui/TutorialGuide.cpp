/*
 * Drives the on-screen hints through a small state machine. Build makes a hand and a text line,
 * both hidden; Begin checks that the hints apply, records the hero and cameras, and subscribes
 * Tick. From then on Tick moves the step from Move to Pile or Build, and Show turns each step into
 * which object is active and what it says. Tick also repositions whatever is showing, working in
 * screen pixels and converting to local points at the end. Stop ends the subscription and hides
 * both objects, and Begin calls it first, so a guide can be begun again.
 */
#include "tarn/game/ui/TutorialGuide.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "tarn/engine/content/Assets.h"
#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Time.h"
#include "tarn/engine/ui/Image.h"
#include "tarn/engine/ui/RectTransformUtility.h"
#include "tarn/engine/ui/Sprite.h"
#include "tarn/game/data/GameModel.h"
#include "tarn/game/level/StageController.h"
#include "tarn/game/level/StageModel.h"
#include "tarn/game/stage/PlayerController.h"
#include "tarn/game/stage/TransformExtension.h"
#include "tarn/game/ui/HudArea.h"
#include "tarn/game/ui/ScreenFollow.h"

namespace Tarn {

namespace {

// Returns the text, not the panel behind it. The panel is the text's direct parent, and Build and
// Tick climb that one level to resize or measure it, so the nesting here has to stay as it is.
Engine::UI::Text* Caption(Engine::RectTransform* parent, Engine::Vector2 size, int fontSize) {
    Engine::RectTransform* back = Engine::RectTransform::Create("Caption", parent);
    back->SetLayoutValues({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, size);
    auto* panel = back->gameObject()->AddComponent<Engine::UI::Image>();
    panel->SetSprite(Engine::Assets::Load<Engine::Sprite>("UI/Panel"));
    panel->SetType(Engine::UI::Image::Type::Sliced);
    panel->SetColor({0.12f, 0.15f, 0.2f, 0.78f});
    panel->SetRaycastTarget(false);
    Engine::RectTransform* label = Engine::RectTransform::Create("Text", back);
    label->SetLayoutValues({0, 0}, {1, 1}, {0.5f, 0.5f}, {-16, 0});
    auto* text = label->gameObject()->AddComponent<Engine::UI::Text>();
    text->SetFontSize(fontSize);
    text->SetAlignment(Engine::UI::TextAnchor::MiddleCenter);
    text->SetColor({1, 1, 1, 1});
    text->SetRaycastTarget(false);
    return text;
}

}  // namespace

TutorialGuide* TutorialGuide::Create(Engine::RectTransform* parent) {
    Engine::RectTransform* root = Engine::RectTransform::Create("Tutorial", parent);
    root->SetLayoutValues({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0});
    auto* guide = root->gameObject()->AddComponent<TutorialGuide>();
    guide->Build();
    return guide;
}

void TutorialGuide::Build() {
    Engine::RectTransform* self = GetComponent<Engine::RectTransform>();
    // The hand sweeps over the lower middle, where a thumb steers.
    Engine::RectTransform* h = Engine::RectTransform::Create("Hand", self);
    // The centre pivot matters: PlaceHand computes where the centre of this rectangle should go
    // and sets its local position to that point.
    h->SetLayoutValues({0.5f, 0.3f}, {0.5f, 0.3f}, {0.5f, 0.5f}, {360, 220});
    Engine::RectTransform* image = Engine::RectTransform::Create("Image", h);
    image->SetLayoutValues({0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {128, 128});
    auto* img = image->gameObject()->AddComponent<Engine::UI::Image>();
    img->SetSprite(Engine::Assets::Load<Engine::Sprite>("UI/Guide/Hand"));
    img->SetPreserveAspect(true);
    img->SetRaycastTarget(false);
    handText = Caption(h, {320, 72}, 40);
    if (auto* caption = handText.Get()) {
        auto* back = caption->transform()->parent()->gameObject()->GetComponent<Engine::RectTransform>();
        // Caption centres its panel, so it is moved to the bottom edge here. Of the 220 units of
        // height the image takes the top 128 and the panel the bottom 72, which leaves 20 between
        // them.
        back->SetLayoutValues({0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {320, 72});
        caption->SetText(MoveText);
    }
    hand = h;
    handImage = image;

    Engine::RectTransform* line = Engine::RectTransform::Create("Hint", self);
    // Only a small holder to position. The visible panel is centred on it and much larger, which
    // is why Tick measures the panel and not this.
    line->SetLayoutValues({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 10});
    hintText = Caption(line, {440, 76}, 38);
    hint = line;

    h->gameObject()->SetActive(false);
    line->gameObject()->SetActive(false);
}

void TutorialGuide::Begin(StageController* stage, PlayerController* player, std::shared_ptr<const ItemStockModel> c,
                          Engine::Camera* main, Engine::Camera* ui) {
    // Comes before the checks, so a call that turns out not to need hints still ends those of an
    // earlier one.
    Stop();
    const bool firstStage = stage && stage->Model() && stage->Model()->Id() == 1;
    if (!firstStage || GameModel::IsTutorialEnd || !player) return;
    hero = player;
    mainCamera = main;
    uiCamera = ui;
    carried = std::move(c);
    elapsed = 0;
    MeasureHero();
    Show(Step::Move);
    // PlaceHand projects the hero through the main camera, so the tick hangs on the cameras having
    // moved. Unscaled time keeps the hand sweeping when game time is slowed or paused.
    ticks = ScreenFollow::AfterCamerasMoved().Subscribe([this] { Tick(Engine::Time::unscaledDeltaTime()); });
    AddDisposable(ticks);
}

void TutorialGuide::Stop() {
    // Tick also gets here from inside this very subscription, and returns straight afterwards.
    ticks.Dispose();
    Show(Step::Off);
}

bool TutorialGuide::IsHandShown() const {
    auto* h = hand.Get();
    return h && h->gameObject()->activeInHierarchy();
}

// The one place that changes step, so the step and the visible objects stay in agreement. Off
// matches neither condition and hides both. SetActive is called only on a real change.
void TutorialGuide::Show(Step next) {
    step = next;
    if (auto* h = hand.Get(); h && h->gameObject()->activeSelf() != (next == Step::Move))
        h->gameObject()->SetActive(next == Step::Move);
    const bool line = next == Step::Pile || next == Step::Build;
    if (auto* l = hint.Get(); l && l->gameObject()->activeSelf() != line) l->gameObject()->SetActive(line);
    if (auto* t = hintText.Get(); t && line) t->SetText(next == Step::Pile ? PileText : BuildText);
}

void TutorialGuide::MeasureHero() {
    // Once, while he stands empty-handed at the start: what he draws, around his feet.
    PlayerController* player = hero.Get();
    // The fallback when nothing drawn can be measured: a box 1.8 high whose centre is 0.9 up, so
    // it stands on his feet.
    heroBox = Engine::Bounds({0, 0.9f, 0}, {0.8f, 1.8f, 0.8f});
    if (!player) return;
    // Stored relative to his position, so PlaceHand can add the current position and needn't
    // measure again. Bounds takes a full size, hence the doubled extents.
    if (Engine::Bounds box; TransformExtension::DrawnBounds(*player->transform(), box)) heroBox = Engine::Bounds(box.center - player->transform()->position(), box.extents * 2.f);
}

void TutorialGuide::PlaceHand() {
    // Low on the screen where a thumb steers, unless the hero or a card is there: then beside
    // him where the screen has room (a wide screen), else above or below him.
    Engine::RectTransform* h = hand.Get();
    auto* self = GetComponent<Engine::RectTransform>();
    Engine::Camera* camera = mainCamera.Get();
    PlayerController* player = hero.Get();
    if (!h || !self || !camera || !player) return;
    const float w = static_cast<float>(Engine::Screen::width()), sh = static_cast<float>(Engine::Screen::height());
    const ScreenInsets hud = HudArea::Insets(w, sh);
    // Only the size of this rectangle is used below; its position is still that of the last
    // placement.
    const Engine::Rect box = HudArea::ScreenRectOf(h);
    // The hero as drawn: the corners of his box, with a gap around.
    const Engine::Vector3 at = player->transform()->position() + heroBox.center;
    Engine::Vector3 corners[8], seen[8];
    // The low three bits of i pick the signs of x, y and z: i = 5 gives +x, -y, +z.
    for (int i = 0; i < 8; ++i)
        corners[i] = at + Engine::Vector3(i & 1 ? heroBox.extents.x : -heroBox.extents.x, i & 2 ? heroBox.extents.y : -heroBox.extents.y,
                                          i & 4 ? heroBox.extents.z : -heroBox.extents.z);
    camera->WorldToScreenPoints(corners, seen, 8);
    float x0 = seen[0].x, x1 = x0, y0 = seen[0].y, y1 = y0;
    bool inFront = true;
    for (const Engine::Vector3& c : seen) {
        x0 = std::min(x0, c.x), x1 = std::max(x1, c.x), y0 = std::min(y0, c.y), y1 = std::max(y1, c.y);
        // A corner behind the camera projects to a meaningless point, so one such corner is enough
        // for fit to ignore the hero's rectangle.
        inFront = inFront && c.z > 0;
    }
    constexpr float gap = 12;
    const Engine::Rect him{x0 - gap, y0 - gap, x1 - x0 + 2 * gap, y1 - y0 + 2 * gap};
    const float halfW = box.width * 0.5f + 4, halfH = box.height * 0.5f + 4;
    const float margin = ScreenFollow::EdgeMarginFor(w, sh);
    const Engine::Rect room{margin, hud.bottom + margin, w - 2 * margin, sh - hud.top - hud.bottom - 2 * margin};
    const std::vector<Engine::Rect>& cards = ScreenFollow::PlacedLabels();
    auto overlaps = [](const Engine::Rect& a, const Engine::Rect& b) {
        // Strict comparisons: rectangles that only touch do not overlap. The tries beside the hero
        // are laid edge to edge with his rectangle and depend on it.
        return a.xMin() < b.xMax() && b.xMin() < a.xMax() && a.yMin() < b.yMax() && b.yMin() < a.yMax();
    };
    // How well the hand fits at (x, y): 2 clear of everything, 1 clear of the hero only (`card`
    // is then the first card in the way), 0 not.
    auto fit = [&](float x, float y, const Engine::Rect** card) {
        const Engine::Rect r{x - halfW, y - halfH, 2 * halfW, 2 * halfH};
        if (r.xMin() < room.xMin() || r.xMax() > room.xMax() || r.yMin() < room.yMin() || r.yMax() > room.yMax()) return 0;
        if (inFront && overlaps(r, him)) return 0;
        for (const Engine::Rect& c : cards)
            if (overlaps(r, c)) {
                *card = &c;
                return 1;
            }
        return 2;
    };
    // Screen y grows upwards, so this is 22% of the way up the space between the HUD's bottom and
    // top parts. With a height of 1280, 100 taken at the top and none below, it is 1180 * 0.22,
    // about 260.
    const float low = hud.bottom + (sh - hud.top - hud.bottom) * 0.22f;
    const float middle = std::max(low, (him.yMin() + him.yMax()) * 0.5f);
    const Engine::Vector2 tries[] = {
        {w * 0.5f, low},
        {him.xMax() + halfW, middle},
        {him.xMin() - halfW, middle},
        {(him.xMin() + him.xMax()) * 0.5f, him.yMax() + halfH},
        {(him.xMin() + him.xMax()) * 0.5f, him.yMin() - halfH},
    };
    Engine::Vector2 best = tries[0];
    int bestFit = -1;
    for (const Engine::Vector2& t : tries) {
        const Engine::Rect* card = nullptr;
        const int f = fit(t.x, t.y, &card);
        // Strictly better, so on a tie the earlier try wins. If nothing fits, the low middle place
        // stays, since its 0 beats the initial -1 and later zeros do not beat it.
        if (f > bestFit) best = t, bestFit = f;
        if (f == 1) {
            // A card in the way: slid clear of it to either side, if that keeps off the rest.
            const Engine::Vector2 aside[] = {{card->xMax() + halfW + 2, t.y}, {card->xMin() - halfW - 2, t.y}};
            // With a card ending at x = 400 and halfW = 104, the right-hand place is 506 and the
            // hand's rectangle starts at 402, 2 pixels clear. A slid place counts only at a full
            // 2, as it may run into the hero, another card or the screen edge.
            for (const Engine::Vector2& a : aside)
                if (const Engine::Rect* other = nullptr; fit(a.x, a.y, &other) == 2) {
                    best = a, bestFit = 2;
                    break;
                }
        }
        if (bestFit == 2) break;
    }
    Engine::Vector2 local;
    if (Engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(self, best, uiCamera.Get(), local))
        h->SetLocalPosition({local.x, local.y, 0});
}

void TutorialGuide::Tick(float seconds) {
    elapsed += seconds;
    PlayerController* player = hero.Get();
    if (GameModel::IsTutorialEnd || !player) {
        Stop();
        return;
    }
    switch (step) {
        case Step::Move:
            // Goes to Pile whatever he carries; if he already holds something, the next tick
            // switches to Build.
            if (player->IsMove()) Show(Step::Pile);
            break;
        case Step::Pile:
        case Step::Build: {
            const bool carrying = carried && carried->Quantity() > 0;
            // Follows the carried quantity both ways, so the line returns to the pile text when
            // his hands are empty again.
            const Step want = carrying ? Step::Build : Step::Pile;
            if (want != step) Show(want);
            break;
        }
        case Step::Off: break;
    }
    if (auto* image = handImage.Get(); image && step == Step::Move) {
        // To and fro and a little up and down, as a finger dragging would.
        const float t = elapsed * 2.4f;
        // One sweep takes 2π / 2.4, about 2.6 seconds, with two bobs in it. The 128 wide image
        // reaches 110 + 64 = 174 from the middle, inside the 180 that half of the hand's rectangle
        // gives, so PlaceHand's clearances hold sideways through the sweep.
        image->SetAnchoredPosition({110 * std::sin(t), -10 + 14 * std::sin(2 * t)});
        PlaceHand();
    }
    if (auto* line = hint.Get(); line && (step == Step::Pile || step == Step::Build)) {
        // Just under the HUD at the top, wherever the HUD ends on this screen.
        auto* self = GetComponent<Engine::RectTransform>();
        const float w = static_cast<float>(Engine::Screen::width()), h = static_cast<float>(Engine::Screen::height());
        const ScreenInsets hud = HudArea::Insets(w, h);
        // The panel's height puts its top edge 12 pixels under the HUD: at 1280 high with a HUD of
        // 100 and a panel of 76, the centre goes to 1130 and the top to 1168.
        const Engine::Rect drawn = HudArea::ScreenRectOf(hintText.Get() ? hintText->transform()->parent()->gameObject()->GetComponent<Engine::RectTransform>() : line);
        Engine::Vector2 local;
        if (self && Engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(
                        self, {w * 0.5f, h - hud.top - 12 - drawn.height * 0.5f}, uiCamera.Get(), local))
            line->SetLocalPosition({local.x, local.y, 0});
    }
}

}  // namespace Tarn
