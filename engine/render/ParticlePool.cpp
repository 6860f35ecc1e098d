#include "tarn/engine/render/ParticlePool.h"

#include <algorithm>

#include "tarn/engine/content/Template.h"
#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/core/Time.h"
#include "tarn/engine/core/Transform.h"
#include "tarn/engine/render/ParticleSystem.h"

namespace Engine {

namespace {

// Every particle system of the effect has stopped and its last particle has died.
bool Finished(GameObject* go) {
    const std::vector<ParticleSystem*> systems = go->GetComponentsInChildren<ParticleSystem>();
    return !systems.empty() && std::all_of(systems.begin(), systems.end(),
                       [](ParticleSystem* p) { return !p->isPlaying() && p->particleCount() == 0; });
}

}  // namespace

ParticlePool& ParticlePool::Get() {
    if (auto* pool = FindObjectOfType<ParticlePool>()) return *pool;
    return *GameObject::Create("ParticlePool")->AddComponent<ParticlePool>();
}

int ParticlePool::idleCount(const std::shared_ptr<const Template>& effect) const {
    auto it = idle_.find(effect.get());
    return it == idle_.end() ? 0 : static_cast<int>(it->second.size());
}

GameObject* ParticlePool::Take(const std::shared_ptr<const Template>& effect) {
    auto& list = idle_[effect.get()];
    while (!list.empty()) {
        GameObject* go = list.back().Get();
        list.pop_back();
        if (go) return go;  // an idle effect destroyed with its scene's objects is skipped
    }
    GameObject* go = Instantiate(*effect, transform());
    if (go) go->SetActive(false);
    return go;
}

void ParticlePool::Start(GameObject* go, const std::shared_ptr<const Template>& effect, float maxSeconds) {
    // Switching it on restarts every particle system that plays on awake.
    go->SetActive(false);
    go->SetActive(true);
    playing_.push_back({Ref<GameObject>(go), effect, 0.f, maxSeconds});
}

GameObject* ParticlePool::PlayAt(const std::shared_ptr<const Template>& effect, const Vector3& position, float maxSeconds) {
    if (!effect) return nullptr;
    ParticlePool& pool = Get();
    GameObject* go = pool.Take(effect);
    if (!go) return nullptr;
    go->transform()->SetParent(pool.transform(), false);
    go->transform()->SetPosition(position);
    pool.Start(go, effect, maxSeconds);
    return go;
}

GameObject* ParticlePool::PlayOn(const std::shared_ptr<const Template>& effect, Transform* target, const Vector3& localOffset,
                                 float maxSeconds) {
    if (!effect || !target) return nullptr;
    ParticlePool& pool = Get();
    GameObject* go = pool.Take(effect);
    if (!go) return nullptr;
    go->transform()->SetParent(target, false);
    go->transform()->SetLocalPosition(localOffset);
    pool.Start(go, effect, maxSeconds);
    return go;
}

void ParticlePool::Replay(GameObject* effect, float maxSeconds) {
    if (!effect) return;
    ParticlePool& pool = Get();
    // Replayed while still playing: one entry, timed from now.
    std::erase_if(pool.playing_, [effect](const Playing& p) { return p.object.Get() == effect; });
    pool.Start(effect, nullptr, maxSeconds);
}

void ParticlePool::Update() {
    const float dt = Time::deltaTime();
    for (std::size_t i = 0; i < playing_.size();) {
        Playing& p = playing_[i];
        GameObject* go = p.object.Get();
        p.age += dt;
        // A looping effect never finishes by itself: maxSeconds ends it. A placed effect keeps
        // its whole time, since it may show more than particles.
        const bool done = !go || p.age >= p.maxSeconds || (p.effect && p.age > 0 && Finished(go));
        if (!done) {
            ++i;
            continue;
        }
        if (go) {
            go->SetActive(false);
            if (p.effect) {
                go->transform()->SetParent(transform(), false);
                idle_[p.effect.get()].push_back(Ref<GameObject>(go));
            }
        }
        playing_.erase(playing_.begin() + static_cast<long>(i));
    }
}

}  // namespace Engine
