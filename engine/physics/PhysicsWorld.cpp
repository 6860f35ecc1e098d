#include "tarn/engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/physics/Rigidbody.h"
#include "tarn/engine/physics/ShapeOverlap.h"

namespace Engine {

PhysicsWorld* PhysicsWorld::TryCurrent() {
    Runtime* rt = Runtime::TryCurrent();
    if (!rt) return nullptr;
    auto& w = rt->Service<PhysicsWorld>();
    if (w.systemId_ < 0) {
        w.systemId_ = rt->AddSystem(FramePhase::FixedUpdate, 0, [&w] { w.Step(Time::fixedDeltaTime()); });
    }
    return &w;
}

PhysicsWorld& PhysicsWorld::Current() {
    PhysicsWorld* w = TryCurrent();
    if (!w) throw std::logic_error("no Engine::Runtime is running");
    return *w;
}

void PhysicsWorld::Add(Collider* c) {
    if (c->worldIndex_ < colliders_.size() && colliders_[c->worldIndex_] == c) return;
    c->worldIndex_ = colliders_.size();
    colliders_.push_back(c);
}

void PhysicsWorld::Forget(Collider* c) {
    std::size_t i = c->worldIndex_;
    if (i < colliders_.size() && colliders_[i] == c) {
        colliders_[i] = colliders_.back();
        colliders_[i]->worldIndex_ = i;
        colliders_.pop_back();
    }
    c->worldIndex_ = static_cast<std::size_t>(-1);
    if (std::erase_if(contacts_, [&](const Contact& k) { return k.a == c || k.b == c; }) > 0) ++departures_;
}

void PhysicsWorld::Remove(Collider* c) {
    // Its contacts end now, while both sides still exist.
    std::vector<Contact> ended;
    for (const auto& k : contacts_)
        if (k.a == c || k.b == c) ended.push_back(k);
    Forget(c);
    for (const auto& k : ended) DeliverExit(k.a, k.b);
}

void PhysicsWorld::Add(Rigidbody* b) {
    if (std::find(bodies_.begin(), bodies_.end(), b) == bodies_.end()) bodies_.push_back(b);
}
void PhysicsWorld::Remove(Rigidbody* b) { std::erase(bodies_, b); }

bool PhysicsWorld::Has(std::uint64_t lo, std::uint64_t hi) const {
    Contact key{lo, hi, {}, {}};
    return std::binary_search(contacts_.begin(), contacts_.end(), key);
}

bool PhysicsWorld::InContact(const Collider& a, const Collider& b) const {
    auto x = a.InstanceId(), y = b.InstanceId();
    return Has(std::min(x, y), std::max(x, y));
}

bool PhysicsWorld::Candidates(const Entry& a, const Entry& b) {
    if (a.min.x > b.max.x || b.min.x > a.max.x || a.min.y > b.max.y || b.min.y > a.max.y || a.min.z > b.max.z ||
        b.min.z > a.max.z)
        return false;
    if (!a.collider->isTrigger() && !b.collider->isTrigger()) return false;
    if (a.collider->gameObject() == b.collider->gameObject()) return false;
    return !(a.body && a.body == b.body);
}

template <class Visit>
void PhysicsWorld::ForEachCandidate(Visit&& visit) {
    const Extent extent = GatherEntries();
    if (entries_.size() < 2) return;
    const std::size_t refs = AssignCells(extent);
    const bool moved = SortIntoGridOrder();
    VisitGridPairs(refs, visit);
    VisitBigPairs(visit);
    if (moved) KeepGridOrder();
}

// Each collider's world shape and bounds, this step, and how large and how far apart they are.
PhysicsWorld::Extent PhysicsWorld::GatherEntries() {
    entries_.clear();
    const bool bodies = !bodies_.empty();
    double extent = 0;
    Vector3 lowest(std::numeric_limits<float>::max()), highest(std::numeric_limits<float>::lowest());
    for (Collider* c : colliders_) {
        Entry e{c, c->ComputeWorldShape(), bodies ? c->attachedRigidbody() : nullptr, c->InstanceId(), {}, {}, {}, {}, false};
        e.min = e.shape.bounds.min();
        e.max = e.shape.bounds.max();
        Vector3 size = e.max - e.min;
        float s = std::max({size.x, size.y, size.z});
        if (std::isfinite(s)) {
            extent += s;
            const Vector3 mid = (e.min + e.max) * 0.5f;
            lowest = glm::min(lowest, mid);
            highest = glm::max(highest, mid);
        }
        entries_.push_back(e);
    }
    return {extent, lowest, highest};
}

// The grid cells each entry covers; returns how many cell references they make.
std::size_t PhysicsWorld::AssignCells(const Extent& sizes) {
    const std::size_t n = entries_.size();
    const double extent = sizes.extent;
    const Vector3 lowest = sizes.lowest, highest = sizes.highest;
    // A uniform grid with cells about as large as a typical collider: each collider meets only
    // those in the cells it covers, so the cost per collider does not grow with their number.
    // Colliders far larger than the rest (or with no finite bounds) meet every other one instead.
    const float cell = std::max(static_cast<float>(extent / static_cast<double>(n)), 1e-3f);
    const float inv = 1.f / cell;
    // A world only a few cells thick along one axis (a stage on the ground) gets one layer of
    // cells along it: each collider then covers half as many cells or fewer, and a cell holds at
    // most the few colliders stacked in that thickness.
    const Vector3 spread = highest - lowest;
    const int thin = spread.x <= spread.y && spread.x <= spread.z ? 0 : (spread.y <= spread.z ? 1 : 2);
    const bool layered = spread[thin] <= 4 * cell;
    constexpr std::int64_t kMaxCells = 27;
    std::size_t refs = 0;
    big_.clear();
    for (std::uint32_t i = 0; i < n; ++i) {
        Entry& e = entries_[i];
        bool finite = true;
        for (int a = 0; a < 3; ++a) {
            float lo = std::floor(e.min[a] * inv), hi = std::floor(e.max[a] * inv);
            if (!(lo >= -1e6f && hi <= 1e6f)) finite = false;
            else if (layered && a == thin) e.cellLo[a] = e.cellHi[a] = 0;
            else {
                e.cellLo[a] = static_cast<std::int32_t>(lo);
                e.cellHi[a] = static_cast<std::int32_t>(hi);
            }
        }
        std::int64_t cells = 1;
        if (finite)
            for (int a = 0; a < 3; ++a) cells *= e.cellHi[a] - e.cellLo[a] + 1;
        e.big = !finite || cells > kMaxCells;
        if (e.big) big_.push_back(i);
        else refs += static_cast<std::size_t>(cells);
    }
    return refs;
}

// True when the order changed (the colliders are then kept in the new order).
bool PhysicsWorld::SortIntoGridOrder() {
    const std::size_t n = entries_.size();
    // Entries go into the grid in grid order, so that the cells and entries each one meets were
    // touched just before it and are still in cache, however many colliders there are. The
    // colliders stay in that order for the next step; as they move little between steps, an
    // insertion sort then finishes the order in about one pass (a shuffled world gets a full sort).
    order_.resize(n);
    orderKeys_.resize(n);
    auto bias = [](std::int32_t c) { return static_cast<std::uint64_t>(static_cast<std::uint32_t>(c + 0x100000) & 0x1fffff); };
    for (std::uint32_t i = 0; i < n; ++i) {
        const Entry& e = entries_[i];
        order_[i] = i;
        orderKeys_[i] = e.big ? ~std::uint64_t{0} : bias(e.cellLo[0]) << 42 | bias(e.cellLo[2]) << 21 | bias(e.cellLo[1]);
    }
    std::size_t moves = 0;
    const std::size_t budget = 8 * n;
    for (std::size_t i = 1; i < n && moves <= budget; ++i) {
        const std::uint32_t at = order_[i];
        std::size_t j = i;
        for (; j > 0 && orderKeys_[order_[j - 1]] > orderKeys_[at]; --j) order_[j] = order_[j - 1];
        order_[j] = at;
        moves += i - j;
    }
    if (moves > budget) {
        std::iota(order_.begin(), order_.end(), 0u);
        std::sort(order_.begin(), order_.end(), [&](std::uint32_t a, std::uint32_t b) { return orderKeys_[a] < orderKeys_[b]; });
    }

    return moves != 0;
}

template <class Visit>
void PhysicsWorld::VisitGridPairs(std::size_t refs, Visit& visit) {
    std::size_t buckets = 16;
    while (buckets < refs * 2) buckets <<= 1;
    heads_.assign(buckets, -1);
    nodes_.clear();
    auto key = [](std::int32_t x, std::int32_t y, std::int32_t z) {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x) & 0x1fffff) << 42) |
               (static_cast<std::uint64_t>(static_cast<std::uint32_t>(y) & 0x1fffff) << 21) |
               (static_cast<std::uint64_t>(static_cast<std::uint32_t>(z) & 0x1fffff));
    };
    for (const std::uint32_t i : order_) {
        const Entry& e = entries_[i];
        if (e.big) continue;
        for (std::int32_t x = e.cellLo[0]; x <= e.cellHi[0]; ++x)
            for (std::int32_t y = e.cellLo[1]; y <= e.cellHi[1]; ++y)
                for (std::int32_t z = e.cellLo[2]; z <= e.cellHi[2]; ++z) {
                    const std::uint64_t k = key(x, y, z);
                    const std::size_t b = static_cast<std::size_t>((k * 0x9E3779B97F4A7C15ull) >> 40) & (buckets - 1);
                    for (std::int32_t at = heads_[b]; at >= 0; at = nodes_[at].next) {
                        if (nodes_[at].key != k) continue;
                        const Entry& o = entries_[nodes_[at].entry];
                        // A pair sharing several cells is looked at in the first of them only.
                        if (x != std::max(e.cellLo[0], o.cellLo[0]) || y != std::max(e.cellLo[1], o.cellLo[1]) ||
                            z != std::max(e.cellLo[2], o.cellLo[2]))
                            continue;
                        if (Candidates(o, e)) visit(o, e);
                    }
                    nodes_.push_back({k, static_cast<std::int32_t>(i), heads_[b]});
                    heads_[b] = static_cast<std::int32_t>(nodes_.size() - 1);
                }
    }
}

// Colliders far larger than the rest meet every other one.
template <class Visit>
void PhysicsWorld::VisitBigPairs(Visit& visit) {
    const std::size_t n = entries_.size();
    for (std::size_t bi = 0; bi < big_.size(); ++bi) {
        const Entry& a = entries_[big_[bi]];
        for (std::uint32_t j = 0; j < n; ++j) {
            const Entry& b = entries_[j];
            if (b.big && j <= big_[bi]) continue;
            if (Candidates(a, b)) visit(a, b);
        }
    }
}

void PhysicsWorld::KeepGridOrder() {
    const std::size_t n = entries_.size();
    reordered_.resize(n);
    for (std::size_t k = 0; k < n; ++k) {
        reordered_[k] = colliders_[order_[k]];
        if (order_[k] != k) reordered_[k]->worldIndex_ = k;
    }
    colliders_.swap(reordered_);
}

void PhysicsWorld::FindOverlaps(std::vector<Contact>& out) {
    std::size_t candidates = 0;
    ForEachCandidate([&](const Entry& a, const Entry& b) {
        ++candidates;
        if (!ShapesOverlap(a.shape, b.shape)) return;
        const Entry& lo = a.id < b.id ? a : b;
        const Entry& hi = a.id < b.id ? b : a;
        out.push_back({lo.id, hi.id, lo.collider, hi.collider});
    });
    lastCandidates_ = candidates;
}

std::size_t PhysicsWorld::CountCandidatePairs() {
    std::size_t candidates = 0;
    ForEachCandidate([&](const Entry&, const Entry&) { ++candidates; });
    return candidates;
}

void PhysicsWorld::Step(float dt) {
    for (Rigidbody* b : bodies_) {
        if (!b->isKinematic_ && b->velocity_ != Vector3(0)) b->transform()->Translate(b->velocity_ * dt);
    }
    std::vector<Contact> found = std::move(stepFound_);
    found.clear();
    FindOverlaps(found);
    // Contact changes without sorting every pair: each pair found is looked up among the
    // contacts so far (kept sorted); only the new ones are sorted, and the contacts that stay
    // keep their order, so the events go out in pair order as before.
    IndexContacts();
    std::vector<char> still = std::move(stepStill_);
    still.assign(contacts_.size(), 0);
    std::vector<Contact> enters = std::move(stepEnters_);
    enters.clear();
    for (const Contact& c : found) {
        const std::int32_t at = FindContact(c.lo, c.hi);
        if (at >= 0) still[static_cast<std::size_t>(at)] = 1;
        else enters.push_back(c);
    }
    std::sort(enters.begin(), enters.end());
    // Exits are few and their handlers may step the world again: theirs is a list of its own.
    std::vector<Contact> exits;
    std::vector<Contact> stays = std::move(stepStays_);
    stays.clear();
    for (std::size_t i = 0; i < contacts_.size(); ++i) (still[i] ? stays : exits).push_back(contacts_[i]);
    std::vector<Contact> now = std::move(stepNow_);
    now.clear();
    std::merge(enters.begin(), enters.end(), stays.begin(), stays.end(), std::back_inserter(now));
    contacts_.assign(now.begin(), now.end());
    for (const auto& k : exits) DeliverExit(k.a, k.b);
    // A handler may end a contact (by disabling a collider) before its turn: it then had its exit.
    const std::uint64_t departures = departures_;
    for (const auto& k : now) {
        if (departures_ != departures && !Has(k.lo, k.hi)) continue;
        bool entered = !enters.empty() && std::binary_search(enters.begin(), enters.end(), k);
        DeliverPair(entered ? Kind::Enter : Kind::Stay, k);
    }
    // The buffers keep their room for the next step (a handler stepping the world again got
    // fresh ones).
    stepFound_ = std::move(found);
    stepStill_ = std::move(still);
    stepEnters_ = std::move(enters);
    stepStays_ = std::move(stays);
    stepNow_ = std::move(now);
}

namespace {
std::size_t PairHash(std::uint64_t lo, std::uint64_t hi) {
    return static_cast<std::size_t>((lo * 0x9E3779B97F4A7C15ull) ^ (hi * 0xC2B2AE3D27D4EB4Full) ^ (hi >> 29));
}
}  // namespace

void PhysicsWorld::IndexContacts() {
    std::size_t slots = 16;
    while (slots < contacts_.size() * 2) slots <<= 1;
    contactSlots_.assign(slots, -1);
    for (std::size_t i = 0; i < contacts_.size(); ++i) {
        std::size_t b = PairHash(contacts_[i].lo, contacts_[i].hi) & (slots - 1);
        while (contactSlots_[b] >= 0) b = (b + 1) & (slots - 1);
        contactSlots_[b] = static_cast<std::int32_t>(i);
    }
}

std::int32_t PhysicsWorld::FindContact(std::uint64_t lo, std::uint64_t hi) const {
    const std::size_t mask = contactSlots_.size() - 1;
    for (std::size_t b = PairHash(lo, hi) & mask;; b = (b + 1) & mask) {
        const std::int32_t at = contactSlots_[b];
        if (at < 0) return -1;
        const Contact& c = contacts_[static_cast<std::size_t>(at)];
        if (c.lo == lo && c.hi == hi) return at;
    }
}

void PhysicsWorld::DeliverPair(Kind kind, const Contact& c) {
    // While the pair is a contact both colliders are in the world, hence alive.
    const std::uint64_t departures = departures_;
    Deliver(kind, *c.a, *c.b, c);
    if (departures_ == departures || Has(c.lo, c.hi)) Deliver(kind, *c.b, *c.a, c);
}

void PhysicsWorld::DeliverExit(Collider* a, Collider* b) {
    // A handler of the first side may destroy the second: hold weak handles.
    Ref<Collider> ra(a), rb(b);
    Contact key{a->InstanceId(), b->InstanceId(), a, b};
    Deliver(Kind::Exit, *a, *b, key);
    if (ra && rb) Deliver(Kind::Exit, *b, *a, key);
}

void PhysicsWorld::Deliver(Kind kind, Collider& self, Collider& other, const Contact& c) {
    GameObject* go = self.gameObject();
    // An object about to be destroyed hears nothing more. One that is being deactivated still
    // hears its exits, whatever the order of its components, so that what heard an enter hears
    // the exit too.
    if (!go || go->IsPendingDestroy() || (kind != Kind::Exit && !go->activeInHierarchy())) return;
    const Component::TriggerHook hook = kind == Kind::Enter  ? Component::TriggerHook::Enter
                                        : kind == Kind::Stay ? Component::TriggerHook::Stay
                                                             : Component::TriggerHook::Exit;
    // Whether a component hears the event now: its class has the hook, and it is enabled as the
    // event needs (an exit reaches what heard the enter, also while it is being deactivated).
    auto hears = [&](Component* comp) {
        if (comp->LacksTriggerHook(hook)) return false;
        return kind == Kind::Exit ? comp->enabled() && comp->HasAwoken() : comp->isActiveAndEnabled();
    };
    auto call = [&](Component* comp) {
        switch (kind) {
        case Kind::Enter: comp->OnTriggerEnter(other); break;
        case Kind::Stay: comp->OnTriggerStay(other); break;
        case Kind::Exit: comp->OnTriggerExit(other); break;
        }
    };
    // Most objects have one component that listens: it is called with nothing to watch for, as
    // nothing can have happened before its call (stays are most of the events of a step).
    const std::size_t count = go->Components().size();
    Component* only = nullptr;
    int listeners = 0;
    for (std::size_t i = 0; i < count && listeners < 2; ++i) {
        Component* comp = go->Components()[i].get();
        if (hears(comp)) {
            only = comp;
            ++listeners;
        }
    }
    if (listeners == 0) return;
    if (listeners == 1) {
        call(only);
        return;
    }
    Ref<GameObject> goRef(go);
    Ref<Collider> otherRef(&other);
    const std::uint64_t departures = departures_;
    // Handlers may add components (they hear from the next contact on) or destroy this object.
    for (std::size_t i = 0; i < count; ++i) {
        // A handler may have ended the contact (its exit went out then) or destroyed either side.
        if (!goRef || !otherRef) return;
        if (kind != Kind::Exit && departures_ != departures && !Has(c.lo, c.hi)) return;
        const auto& list = go->Components();
        if (i >= list.size()) return;
        Component* comp = list[i].get();
        if (hears(comp)) call(comp);
    }
}

}  // namespace Engine
