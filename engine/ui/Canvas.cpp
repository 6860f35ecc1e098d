/*
 * Keeps the list of sorting layers and turns a canvas's mode, scale factor and screen size into
 * the placement of its root object. UpdateRootPlacement reads the screen size, scale factor and
 * camera as they stand, so they have to be set before it in a frame. The conversions between
 * canvas units and pixels use the same pixelRect and scale, with the canvas origin at the centre
 * of that rectangle.
 */
#include "tarn/engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Log.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/render/Camera.h"
#include "tarn/engine/ui/RectTransform.h"
#include "tarn/engine/ui/UiSystem.h"

namespace Engine {

namespace {
// Built on first use, so a layer added while other static objects are being set up still finds the
// list ready.
std::vector<std::string>& LayerList() {
    static std::vector<std::string> layers{"Default"};
    return layers;
}
}  // namespace

const std::vector<std::string>& SortingLayer::layers() { return LayerList(); }

// Layers are only appended, so an index stays valid: the first name added to a fresh list gets 1,
// and adding it again changes nothing.
void SortingLayer::Add(const std::string& name) {
    if (name.empty() || GetLayerValueFromName(name) >= 0) return;
    LayerList().push_back(name);
}

int SortingLayer::GetLayerValueFromName(const std::string& name) {
    auto& l = LayerList();
    auto it = std::find(l.begin(), l.end(), name);
    return it == l.end() ? -1 : static_cast<int>(it - l.begin());
}

Camera* Canvas::worldCamera() const { return worldCamera_.Get(); }
void Canvas::SetWorldCamera(Camera* cam) { worldCamera_ = cam; }

void Canvas::SetSortingLayerName(const std::string& name) {
    if (SortingLayer::GetLayerValueFromName(name) < 0) {
        Log::WarningF("Canvas '{}': no sorting layer named '{}'", Name(), name);
        return;
    }
    sortingLayerName_ = name;
}

// VisitFields hands the name out without the setter's check, so it may be unknown here. Clamping
// -1 to 0 then sorts the canvas with "Default".
int Canvas::sortingLayerValue() const { return std::max(0, SortingLayer::GetLayerValueFromName(sortingLayerName_)); }

void Canvas::SetScaleFactor(float f) {
    // A zero or broken factor would collapse the canvas to nothing or fill it with NaN.
    if (!(f > 1e-4f) || !std::isfinite(f)) return;
    // Compared before the store, so that setting the same factor every frame does not cause a
    // layout every frame.
    if (f != scaleFactor_) SetLayoutDirty();
    scaleFactor_ = f;
}

bool Canvas::isRootCanvas() const {
    for (Transform* p = transform()->parent(); p; p = p->parent())
        if (p->gameObject()->GetComponent<Canvas>()) return false;
    return true;
}

Canvas* Canvas::rootCanvas() {
    Canvas* root = this;
    for (Transform* p = transform()->parent(); p; p = p->parent())
        if (auto* c = p->gameObject()->GetComponent<Canvas>()) root = c;
    return root;
}

Camera* Canvas::eventCamera() const {
    return renderMode_ == RenderMode::ScreenSpaceOverlay ? nullptr : worldCamera_.Get();
}

RectTransform* Canvas::rectTransform() const { return RectTransform::Of(gameObject()); }

Rect Canvas::pixelRect() const {
    if (renderMode_ == RenderMode::ScreenSpaceCamera) {
        if (Camera* cam = worldCamera_.Get()) return cam->pixelRect();
    }
    // Also reached in camera mode without a camera. eventCamera() is null then too, so the canvas
    // is placed like an overlay.
    return Rect{0, 0, static_cast<float>(screenWidth_), static_cast<float>(screenHeight_)};
}

void Canvas::Awake() {
    // UpdateRootPlacement does nothing without a RectTransform.
    if (!RectTransform::Of(gameObject())) gameObject()->AddComponent<RectTransform>();
}

void Canvas::OnEnable() {
    SetLayoutDirty();
    UI::UiSystem::Get().Register(this);
}

// Goes on past the nearest canvas because layout runs for the root: marking a nested canvas alone
// would have no effect.
void Canvas::MarkLayoutDirty(const Transform* t) {
    for (; t; t = t->parent())
        for (auto& c : t->gameObject()->Components())
            if (c->Is<Canvas>()) static_cast<Canvas*>(c.get())->SetLayoutDirty();
}

void Canvas::OnDisable() {
    if (auto* s = UI::UiSystem::Find()) s->Unregister(this);
}

void Canvas::SetScreenSize(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width != screenWidth_ || height != screenHeight_) SetLayoutDirty();
    screenWidth_ = width;
    screenHeight_ = height;
}

void Canvas::UpdateRootPlacement() {
    RectTransform* rt = rectTransform();
    if (!rt || !isRootCanvas()) return;
    if (renderMode_ == RenderMode::WorldSpace) {
        // The object keeps its own position, size and scale in the world, so the placement below
        // must not run.
        rt->SetDrivenByCanvas(false);
        return;
    }
    Rect px = pixelRect();
    float sf = scaleFactor_;
    rt->SetDrivenByCanvas(true);
    // The size is in canvas units: 1920 x 1080 pixels at factor 2 give 960 x 540, and the scale
    // set below multiplies by the factor again.
    rt->SetLayoutValues({0, 0}, {0, 0}, {0.5f, 0.5f}, {px.width / sf, px.height / sf});

    Transform* t = transform();
    Camera* cam = eventCamera();
    Vector3 parentScale = t->parent() ? t->parent()->lossyScale() : Vector3(1);
    // Divides out the parent's scale so that the world scale comes out as asked: 3 under a parent
    // scaled by 2 needs a local 1.5. A zero parent axis is left undivided.
    auto localFor = [&](float worldScale) {
        auto div = [](float a, float b) { return b == 0.f ? a : a / b; };
        return Vector3(div(worldScale, parentScale.x), div(worldScale, parentScale.y), div(worldScale, parentScale.z));
    };
    // Without a camera one world unit is one pixel, so a 1920 x 1080 screen puts the centre at
    // (960, 540).
    if (!cam) {
        t->SetPosition({px.x + px.width * 0.5f, px.y + px.height * 0.5f, 0.f});
        t->SetRotation(Quaternion(1, 0, 0, 0));
        t->SetLocalScale(localFor(sf));
        return;
    }
    // Fill the camera's view at planeDistance: one pixel of the view is this many world units there.
    float height = std::max(px.height, 1.f);
    // View height in world units over its height in pixels. Orthographic size 5 on 1000 pixels
    // gives 0.01; a 90 degree field of view at distance 100 spans 200 units, which gives 0.2.
    float worldPerPixel = cam->orthographic()
                              ? 2.f * cam->orthographicSize() / height
                              : 2.f * planeDistance_ * std::tan(cam->fieldOfView() * 0.5f * Mathf::Deg2Rad) / height;
    Vector3 centre = cam->ScreenToWorldPoint({px.x + px.width * 0.5f, px.y + px.height * 0.5f, planeDistance_});
    t->SetPosition(centre);
    t->SetRotation(cam->transform()->rotation());
    t->SetLocalScale(localFor(worldPerPixel * sf));
}

Vector2 Canvas::CanvasToScreen(const Vector2& p) const {
    Rect px = pixelRect();
    return Vector2(px.x + px.width * 0.5f, px.y + px.height * 0.5f) + p * scaleFactor_;
}

Vector2 Canvas::ScreenToCanvas(const Vector2& s) const {
    Rect px = pixelRect();
    return (s - Vector2(px.x + px.width * 0.5f, px.y + px.height * 0.5f)) / scaleFactor_;
}

// Goes from element to world, then into the root object's space, which cancels the camera
// placement, and last to pixels. The scale is applied to a point before the shift, although it is
// added second.
Matrix4 Canvas::ElementToScreenMatrix(const RectTransform& element) const {
    RectTransform* root = rectTransform();
    Matrix4 rootInv = glm::inverse(root->localToWorldMatrix());
    Matrix4 toCanvas = rootInv * element.localToWorldMatrix();
    Rect px = pixelRect();
    Matrix4 s = glm::translate(Matrix4(1.f), Vector3(px.x + px.width * 0.5f, px.y + px.height * 0.5f, 0.f));
    s = glm::scale(s, Vector3(scaleFactor_, scaleFactor_, 1.f));
    return s * toCanvas;
}

}  // namespace Engine
