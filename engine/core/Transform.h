#pragma once
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "tarn/engine/core/Component.h"
#include "tarn/engine/core/Math.h"

namespace Engine {

class GameObject;

// Position, rotation and scale relative to the parent, and the children of its object.
class Transform final : public Component {
public:
    ~Transform() override;

    // Local values.
    const Vector3& localPosition() const { return localPosition_; }
    const Quaternion& localRotation() const { return localRotation_; }
    const Vector3& localScale() const { return localScale_; }
    void SetLocalPosition(const Vector3& p) { Assign(localPosition_, p); }
    void SetLocalRotation(const Quaternion& q) { Assign(localRotation_, glm::normalize(q)); }
    void SetLocalScale(const Vector3& s) { Assign(localScale_, s); }
    Vector3 localEulerAngles() const { return EulerAngles(localRotation_); }
    void SetLocalEulerAngles(const Vector3& e) { SetLocalRotation(Euler(e)); }

    // World values.
    Vector3 position() const;
    Quaternion rotation() const;
    Vector3 lossyScale() const;
    void SetPosition(const Vector3& world);
    void SetRotation(const Quaternion& world);
    void SetPositionAndRotation(const Vector3& p, const Quaternion& q) { SetPosition(p); SetRotation(q); }
    Vector3 eulerAngles() const { return EulerAngles(rotation()); }
    void SetEulerAngles(const Vector3& e) { SetRotation(Euler(e)); }

    Vector3 forward() const { return rotation() * Axis::Forward; }
    Vector3 right() const { return rotation() * Axis::Right; }
    Vector3 up() const { return rotation() * Axis::Up; }
    void SetForward(const Vector3& f) { SetRotation(LookRotation(f)); }

    Matrix4 localMatrix() const;
    Matrix4 localToWorldMatrix() const;
    Matrix4 worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }
    Vector3 TransformPoint(const Vector3& local) const;
    Vector3 InverseTransformPoint(const Vector3& world) const;
    Vector3 TransformDirection(const Vector3& local) const { return rotation() * local; }
    Vector3 InverseTransformDirection(const Vector3& world) const { return glm::inverse(rotation()) * world; }

    void Translate(const Vector3& worldDelta) { SetPosition(position() + worldDelta); }
    void Rotate(const Vector3& eulerDegrees) { SetLocalRotation(localRotation_ * Euler(eulerDegrees)); }
    void LookAt(const Vector3& worldTarget, const Vector3& up = Axis::Up);
    void LookAt(const Transform& target) { LookAt(target.position()); }

    // Hierarchy.
    Transform* parent() const { return parent_; }
    // Moves under `newParent` (null: root of this object's scene). With worldPositionStays the world
    // position, rotation and scale are kept; otherwise the local values are.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    // A child by name, or a path of names separated by '/'.
    Transform* Find(std::string_view path) const;
    Transform* root() const;
    bool IsChildOf(const Transform* ancestor) const;

    // For values worked out elsewhere from this transform's world placement (a camera's
    // matrices): take a reading when working one out; it stays right while
    // WorldUnchangedSince(reading) holds.
    static std::uint64_t ChangeClockReading() { return Tick(); }
    bool WorldUnchangedSince(std::uint64_t reading) const { return UnchangedSince(reading); }

private:
    friend class GameObject;
    friend class Runtime;
    friend class Scene;
    Transform() = default;

    std::unique_ptr<GameObject> DetachChild(GameObject* child);
    void ChildrenChanged();
    void AttachChild(std::unique_ptr<GameObject> child, int index = -1);

    // World values are kept once worked out and trusted while neither this transform nor any
    // ancestor changed since: each change takes a number from one clock shared by all transforms,
    // each kept value remembers the number current when it was made. The kept value is exactly
    // what walking the chain gives, so keeping it changes no result.
    static inline std::atomic<std::uint64_t> clock_{0};
    static std::uint64_t Tick() { return clock_.fetch_add(1, std::memory_order_relaxed) + 1; }
    void Touch() { changedAt_ = Tick(); }
    // A value written again bit for bit is no change (the UI pass rewrites positions every frame).
    template <class T>
    void Assign(T& field, const T& value) {
        if (std::memcmp(&field, &value, sizeof(T)) == 0) return;
        field = value;
        Touch();
    }
    bool UnchangedSince(std::uint64_t stamp) const;
    template <class T>
    struct Kept {
        T value{};
        std::uint64_t stamp = 0;  // 0: never worked out
    };
    template <class T, class F>
    const T& KeptValue(Kept<T>& kept, F&& compute) const;

    Vector3 localPosition_{0, 0, 0};
    Quaternion localRotation_{1, 0, 0, 0};
    Vector3 localScale_{1, 1, 1};
    Transform* parent_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::uint64_t changedAt_ = 0;
    mutable Kept<Matrix4> worldMatrix_;
    mutable Kept<Vector3> worldPosition_;
    mutable Kept<Quaternion> worldRotation_;
    mutable Kept<Vector3> worldScale_;
};

}  // namespace Engine
