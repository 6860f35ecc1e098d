#pragma once
#include <map>
#include <memory>
#include <vector>

#include "tarn/engine/core/Component.h"
#include "tarn/engine/core/Math.h"

namespace Engine {

class GameObject;
class Template;
class Transform;

// Plays particle effects without making and destroying an object each time: an effect template
// is instantiated once, played at a position or on an object, and comes back to the pool of the
// active scene when all its particle systems have finished (or after `maxSeconds`), ready for
// the next call. Effects already placed in a scene are replayed the same way and switched off
// after their time.
class ParticlePool final : public Component {
public:
    // The effect, playing at `position` (world space); null when the template cannot be made.
    static GameObject* PlayAt(const std::shared_ptr<const Template>& effect, const Vector3& position, float maxSeconds = 10.f);
    // The effect, playing as a child of `target` at `localOffset`; it follows the object until it ends.
    static GameObject* PlayOn(const std::shared_ptr<const Template>& effect, Transform* target,
                              const Vector3& localOffset = {0, 0, 0}, float maxSeconds = 10.f);
    // Switches a placed effect on (restarting it) and off again after `maxSeconds`.
    static void Replay(GameObject* effect, float maxSeconds);

    // The pool of the active scene (made on first use).
    static ParticlePool& Get();
    int playingCount() const { return static_cast<int>(playing_.size()); }
    int idleCount(const std::shared_ptr<const Template>& effect) const;

protected:
    void Update() override;

private:
    struct Playing {
        Ref<GameObject> object;
        std::shared_ptr<const Template> effect;  // null: a placed effect, only switched off
        float age = 0, maxSeconds = 10.f;
    };
    GameObject* Take(const std::shared_ptr<const Template>& effect);
    void Start(GameObject* go, const std::shared_ptr<const Template>& effect, float maxSeconds);
    std::map<const Template*, std::vector<Ref<GameObject>>> idle_;
    std::vector<Playing> playing_;
};

}  // namespace Engine
