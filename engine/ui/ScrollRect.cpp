/*
 * Moves a content rectangle behind a viewport in response to dragging, the wheel, code and its own
 * momentum. Both rectangles are measured in the viewport's local space, and CalculateOffset tells
 * how far content must shift to cover the view again; dragging, scrolling and the per-frame update
 * all build on that correction. Handlers move the content at once, while LateUpdate applies glide
 * and spring-back, samples drag speed and reports changes. The cached bounds must be refreshed
 * before a correction is computed.
 */
#include "tarn/engine/ui/ScrollRect.h"

#include <array>
#include <cmath>
#include <limits>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/ui/RectTransform.h"
#include "tarn/engine/ui/RectTransformUtility.h"

namespace Engine::UI {

namespace {
// Follows a critically damped spring: `e` approximates exp(-x), and `velocity` carries the motion
// from one frame to the next. The lower limit on smoothTime avoids a division by zero.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.f / smoothTime;
    float x = omega * dt;
    float e = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float originalTo = target;
    target = current - change;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float output = target + (change + temp) * e;
    // Once the step would pass the target, it lands exactly on it with zero velocity, so the
    // spring does not swing back and forth.
    if ((originalTo - current > 0.f) == (output > originalTo)) {
        output = originalTo;
        velocity = dt > 0 ? (output - originalTo) / dt : 0.f;
    }
    return output;
}

// How far past the edge content follows a finger that pulls it beyond: less the further it goes.
float RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0) return 0;
    // The result keeps the sign of the stretch and approaches viewSize without reaching it. With a
    // view of 100, a stretch of 100 gives about 35.5.
    return (1.f - 1.f / ((std::fabs(overStretching) * 0.55f / viewSize) + 1.f)) * viewSize * (overStretching < 0 ? -1.f : 1.f);
}
}  // namespace

RectTransform* ScrollRect::viewport() const {
    if (RectTransform* v = viewport_.Get()) return v;
    return GetComponent<RectTransform>();
}

bool ScrollRect::LocalCursor(PointerEventData& e, Vector2& out) const {
    return RectTransformUtility::ScreenPointToLocalPointInRectangle(viewport(), e.position, e.pressEventCamera(), out);
}

// Measures the content through its world corners, so its scale and rotation relative to the
// viewport are included. Without content, the view's own bounds stand in and nothing is left to
// scroll.
void ScrollRect::UpdateBounds() {
    RectTransform* view = viewport();
    RectTransform* c = content_.Get();
    if (!view) return;
    Rect vr = view->rect();
    viewBounds_ = {{vr.xMin(), vr.yMin()}, {vr.xMax(), vr.yMax()}};
    if (!c) {
        contentBounds_ = viewBounds_;
        return;
    }
    std::array<Vector3, 4> corners;
    c->GetWorldCorners(corners);
    // Starts inside out so that the first corner replaces both limits.
    Vector2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    for (auto& w : corners) {
        Vector2 p(view->transform()->InverseTransformPoint(w));
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    // Content smaller than the view counts as filling it, placed by its pivot.
    Vector2 size = hi - lo, centre = (hi + lo) * 0.5f;
    Vector2 viewSize = viewBounds_.size();
    Vector2 pivot = c->pivot();
    for (int a = 0; a < 2; ++a) {
        if (size[a] < viewSize[a]) {
            // The added space goes on the side away from the pivot. With a view 100 high, content
            // from 0 to 40 and pivot 1, the centre moves by 60 * -0.5 = -30, giving -60 to 40: the
            // top edge stays put.
            centre[a] += (viewSize[a] - size[a]) * (0.5f - pivot[a]);
            size[a] = viewSize[a];
        }
    }
    contentBounds_ = {centre - size * 0.5f, centre + size * 0.5f};
}

// Returns the correction to add after moving by `delta`. With a view of 0 to 100 and content of
// -50 to 150, a delta of 80 puts the left edge at 30, so the offset is -30.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
    Vector2 offset(0);
    if (movementType_ == MovementType::Unrestricted) return offset;
    Vector2 min = contentBounds_.min, max = contentBounds_.max;
    if (horizontal_) {
        min.x += delta.x;
        max.x += delta.x;
        if (min.x > viewBounds_.min.x) offset.x = viewBounds_.min.x - min.x;
        else if (max.x < viewBounds_.max.x) offset.x = viewBounds_.max.x - max.x;
    }
    if (vertical_) {
        min.y += delta.y;
        max.y += delta.y;
        if (max.y < viewBounds_.max.y) offset.y = viewBounds_.max.y - max.y;
        else if (min.y > viewBounds_.min.y) offset.y = viewBounds_.min.y - min.y;
    }
    return offset;
}

void ScrollRect::SetContentAnchoredPosition(Vector2 p) {
    RectTransform* c = content_.Get();
    if (!c) return;
    Vector2 now = c->anchoredPosition();
    // An axis that is switched off keeps its present coordinate, whatever the caller computed.
    if (!horizontal_) p.x = now.x;
    if (!vertical_) p.y = now.y;
    if (p == now) return;
    c->SetAnchoredPosition(p);
    // Keeps the cached bounds in step with the moved content.
    UpdateBounds();
}

Vector2 ScrollRect::normalizedPosition() const {
    const_cast<ScrollRect*>(this)->UpdateBounds();
    Vector2 out;
    for (int a = 0; a < 2; ++a) {
        float hidden = contentBounds_.size()[a] - viewBounds_.size()[a];
        // With nothing hidden there is no range to divide by, so the answer is one end or the
        // other.
        if (hidden <= 0.0001f) out[a] = viewBounds_.min[a] > contentBounds_.min[a] ? 1.f : 0.f;
        else out[a] = (viewBounds_.min[a] - contentBounds_.min[a]) / hidden;
    }
    return out;
}

void ScrollRect::SetNormalizedPosition(Vector2 p) {
    SetHorizontalNormalizedPosition(p.x);
    SetVerticalNormalizedPosition(p.y);
}

void ScrollRect::SetHorizontalNormalizedPosition(float v) {
    RectTransform* c = content_.Get();
    if (!c) return;
    UpdateBounds();
    float hidden = contentBounds_.size().x - viewBounds_.size().x;
    float contentMin = viewBounds_.min.x - v * hidden;
    Vector2 ap = c->anchoredPosition();
    float moved = contentMin - contentBounds_.min.x;
    // Tiny moves are skipped, which also leaves the current velocity alone.
    if (std::fabs(moved) > 0.01f) {
        ap.x += moved;
        c->SetAnchoredPosition(ap);
        velocity_.x = 0;
        UpdateBounds();
    }
}

void ScrollRect::SetVerticalNormalizedPosition(float v) {
    RectTransform* c = content_.Get();
    if (!c) return;
    UpdateBounds();
    float hidden = contentBounds_.size().y - viewBounds_.size().y;
    float contentMin = viewBounds_.min.y - v * hidden;
    Vector2 ap = c->anchoredPosition();
    float moved = contentMin - contentBounds_.min.y;
    if (std::fabs(moved) > 0.01f) {
        ap.y += moved;
        c->SetAnchoredPosition(ap);
        velocity_.y = 0;
        UpdateBounds();
    }
}

// Stops any glide before a drag begins.
void ScrollRect::OnInitializePotentialDrag(PointerEventData&) { velocity_ = Vector2(0); }

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    if (!isActiveAndEnabled() || !content_.Get()) return;
    UpdateBounds();
    // A point that cannot be mapped starts no drag, and OnDrag then ignores the moves that follow.
    if (!LocalCursor(e, pointerStart_)) return;
    contentStart_ = content_->anchoredPosition();
    dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
    if (!dragging_ || !content_.Get()) return;
    Vector2 local;
    if (!LocalCursor(e, local)) return;
    UpdateBounds();
    // Measured from the start of the drag and not from the last event, so content held at an edge
    // falls back in step with the pointer when it returns.
    Vector2 position = contentStart_ + (local - pointerStart_);
    Vector2 offset = CalculateOffset(position - content_->anchoredPosition());
    position += offset;
    if (movementType_ == MovementType::Elastic) {
        for (int a = 0; a < 2; ++a)
            if (offset[a] != 0) position[a] -= RubberDelta(offset[a], viewBounds_.size()[a]);
    }
    SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData&) { dragging_ = false; }

void ScrollRect::OnScroll(PointerEventData& e) {
    if (!isActiveAndEnabled() || !content_.Get()) return;
    UpdateBounds();
    Vector2 delta = e.scrollDelta;
    // Wheel up shows what lies above: the content moves down.
    delta.y = -delta.y;
    if (vertical_ && !horizontal_) {
        // With one axis enabled, the stronger wheel direction drives it, so a vertical wheel can
        // scroll a horizontal list.
        if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
        delta.x = 0;
    }
    if (horizontal_ && !vertical_) {
        if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
        delta.y = 0;
    }
    Vector2 position = content_->anchoredPosition() + delta * scrollSensitivity_;
    // The wheel never pulls content past its ends (only a finger stretches it).
    if (movementType_ != MovementType::Unrestricted) position += CalculateOffset(position - content_->anchoredPosition());
    SetContentAnchoredPosition(position);
}

void ScrollRect::LateUpdate() {
    RectTransform* c = content_.Get();
    if (!c) return;
    UpdateBounds();
    float dt = Time::unscaledDeltaTime();
    if (dt > 0) {
        // Non-zero where content has already left an edge, which is what starts the spring-back
        // even at zero velocity.
        Vector2 offset = CalculateOffset(Vector2(0));
        if (!dragging_ && (offset != Vector2(0) || velocity_ != Vector2(0))) {
            Vector2 position = c->anchoredPosition();
            for (int a = 0; a < 2; ++a) {
                if (movementType_ == MovementType::Elastic && offset[a] != 0) {
                    float speed = velocity_[a];
                    position[a] = SmoothDamp(position[a], position[a] + offset[a], speed, elasticity_, dt);
                    if (std::fabs(speed) < 1) speed = 0;
                    velocity_[a] = speed;
                } else if (inertia_) {
                    // Raising the rate to dt makes the slowdown independent of frame rate: at
                    // 0.135, a speed of 1000 falls to 135 after one second. Speeds below 1 are cut
                    // to zero so the glide ends.
                    velocity_[a] *= std::pow(decelerationRate_, dt);
                    if (std::fabs(velocity_[a]) < 1) velocity_[a] = 0;
                    position[a] += velocity_[a] * dt;
                } else {
                    velocity_[a] = 0;
                }
            }
            if (movementType_ == MovementType::Clamped) position += CalculateOffset(position - c->anchoredPosition());
            SetContentAnchoredPosition(position);
        }
        if (dragging_ && inertia_ && hasPrev_) {
            Vector2 v = (c->anchoredPosition() - prevPosition_) / dt;
            // Blends towards the measured drag speed, by 20% in a frame of 0.02 seconds, so one
            // uneven frame does not decide the glide after release. This must run before
            // prevPosition_ is overwritten below.
            velocity_ = velocity_ + (v - velocity_) * std::min(1.f, dt * 10.f);
        }
    }
    Vector2 now = c->anchoredPosition();
    if (!hasPrev_ || now != prevPosition_) {
        // The first pass only records where the content is, so the initial position is not
        // reported as a change.
        bool report = hasPrev_;
        prevPosition_ = now;
        hasPrev_ = true;
        if (report) {
            Vector2 n = normalizedPosition();
            onValueChanged_.Invoke(n);
            changes_.OnNext(n);
        }
    }
}

}  // namespace Engine::UI
