#include "tarn/engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/physics/Rigidbody.h"
#include "tarn/engine/physics/ShapeOverlap.h"

namespace Engine {

namespace {
// Asks for memory that a walk through scattered objects reaches a few items later.
inline void Prefetch(const void* p) {
#if defined(__GNUC__)
    __builtin_prefetch(p);
#else
    (void)p;
#endif
}
}  // namespace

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
    Record r{};
    r.collider = c;
    r.transform = c->transform();
    r.object = c->gameObject();
    r.id = c->InstanceId();
    records_.push_back(r);
    hearers_.emplace_back();
}

void PhysicsWorld::Forget(Collider* c) {
    std::size_t i = c->worldIndex_;
    if (i < colliders_.size() && colliders_[i] == c) {
        const auto at = static_cast<std::uint32_t>(i);
        const auto last = static_cast<std::uint32_t>(colliders_.size() - 1);
        Erase(at);
        extentSum_ -= records_[at].extent;
        if (at != last) Rename(last, at);
        // Its contacts end, and the last collider's contacts follow it to its new place.
        const bool touched = std::any_of(contacts_.begin(), contacts_.end(), [&](const Contact& k) {
            return k.a == at || k.b == at || k.a == last || k.b == last;
        });
        if (touched) {
            BeforeContactsChange();
            if (std::erase_if(contacts_, [&](const Contact& k) { return k.a == at || k.b == at; }) > 0) ++departures_;
            for (Contact& k : contacts_) {
                if (k.a == last) k.a = at;
                if (k.b == last) k.b = at;
            }
        }
        records_[i] = records_.back();
        records_.pop_back();
        hearers_[i] = hearers_.back();
        hearers_.pop_back();
        colliders_[i] = colliders_.back();
        colliders_[i]->worldIndex_ = i;
        colliders_.pop_back();
        ++leaves_;
    }
    c->worldIndex_ = static_cast<std::size_t>(-1);
}

void PhysicsWorld::Remove(Collider* c) {
    // Its contacts end now, while both sides still exist.
    std::vector<std::pair<Collider*, Collider*>> ended;
    const std::size_t i = c->worldIndex_;
    if (i < colliders_.size() && colliders_[i] == c) {
        for (const auto& k : contacts_)
            if (k.a == i || k.b == i) ended.emplace_back(colliders_[k.a], colliders_[k.b]);
    }
    Forget(c);
    for (const auto& [a, b] : ended) DeliverExit(a, b);
}

void PhysicsWorld::BeforeContactsChange() {
    for (Walk* w = walks_; w; w = w->outer) {
        if (w->copied) continue;
        w->copy = contacts_;
        w->copied = true;
    }
}

bool PhysicsWorld::Locate(Contact& c) const {
    Contact key{c.lo, c.hi, 0, 0};
    auto it = std::lower_bound(contacts_.begin(), contacts_.end(), key);
    if (it != contacts_.end() && it->lo == c.lo && it->hi == c.hi) {
        c = *it;
        return true;
    }
    // A contact that a step run by a handler ended still has its events of this step.
    auto place = [&](std::uint64_t id, std::uint32_t& at) {
        for (std::uint32_t j = 0; j < records_.size(); ++j)
            if (records_[j].id == id) {
                at = j;
                return true;
            }
        return false;
    };
    return place(c.lo, c.a) && place(c.hi, c.b);
}

void PhysicsWorld::Add(Rigidbody* b) {
    if (std::find(bodies_.begin(), bodies_.end(), b) == bodies_.end()) bodies_.push_back(b);
}
void PhysicsWorld::Remove(Rigidbody* b) { std::erase(bodies_, b); }

bool PhysicsWorld::Has(std::uint64_t lo, std::uint64_t hi) const {
    Contact key{lo, hi, 0, 0};
    return std::binary_search(contacts_.begin(), contacts_.end(), key);
}

bool PhysicsWorld::InContact(const Collider& a, const Collider& b) const {
    auto x = a.InstanceId(), y = b.InstanceId();
    return Has(std::min(x, y), std::max(x, y));
}

bool PhysicsWorld::Candidates(const Record& a, const Record& b) {
    if (a.min.x > b.max.x || b.min.x > a.max.x || a.min.y > b.max.y || b.min.y > a.max.y || a.min.z > b.max.z ||
        b.min.z > a.max.z)
        return false;
    if (!a.trigger && !b.trigger) return false;
    if (a.object == b.object) return false;
    return !(a.body && a.body == b.body);
}

// ---- records ----

void PhysicsWorld::Refresh(std::vector<std::uint32_t>* changed) {
    const bool bodies = !bodies_.empty();
    refreshed_.clear();
    const auto n = static_cast<std::uint32_t>(records_.size());
    for (std::uint32_t i = 0; i < n; ++i) {
        Record& r = records_[i];
        const Collider* c = r.collider;
        if (i + 8 < n) {
            const Collider* ahead = records_[i + 8].collider;
            Prefetch(ahead);
            Prefetch(&ahead->center_);
        }
        const Rigidbody* body = bodies ? c->attachedRigidbody() : nullptr;
        const Vector4 params = c->ShapeParameters();
        // Bit for bit, as the transforms compare their values: a NaN setting is no change either.
        const bool same = r.reading != 0 && r.transform->WorldUnchangedSince(r.reading) && r.trigger == c->isTrigger() &&
                          r.body == body && std::memcmp(&r.center, &c->center(), sizeof(Vector3)) == 0 &&
                          std::memcmp(&r.params, &params, sizeof(Vector4)) == 0;
        if (!same) {
            r.reading = Transform::ChangeClockReading();
            r.shape = c->ComputeWorldShape();
            r.min = r.shape.bounds.min();
            r.max = r.shape.bounds.max();
            r.center = c->center();
            r.params = params;
            r.trigger = c->isTrigger();
            r.body = body;
            const Vector3 size = r.max - r.min;
            const float s = std::max({size.x, size.y, size.z});
            extentSum_ -= r.extent;
            r.extent = std::isfinite(s) ? s : 0.f;
            extentSum_ += r.extent;
            r.changed = true;
            refreshed_.push_back(i);
        }
        if (r.changed && changed) changed->push_back(i);
    }
    if (cell_ == 0 || GridNeedsRebuild()) {
        RebuildGrid();
        return;
    }
    for (const std::uint32_t i : refreshed_) {
        Record& r = records_[i];
        const Cells placed = CellsOf(r);
        if (r.inGrid && placed.big == r.big &&
            (r.big || (std::equal(r.cellLo, r.cellLo + 3, placed.lo) && std::equal(r.cellHi, r.cellHi + 3, placed.hi))))
            continue;
        if (r.inGrid && !r.big && !placed.big) {
            Shift(i, placed);
        } else {
            Erase(i);
            std::copy(placed.lo, placed.lo + 3, r.cellLo);
            std::copy(placed.hi, placed.hi + 3, r.cellHi);
            r.big = placed.big;
            Insert(i);
        }
        // A world that grows thick along the axis it was thin on needs cells along it.
        if (layered_ && !r.big) {
            const float mid = (r.min[thin_] + r.max[thin_]) * 0.5f;
            if (mid < thinLo_ - 4 * cell_ || mid > thinHi_ + 4 * cell_) rebuild_ = true;
        }
    }
}

// ---- the grid ----

bool PhysicsWorld::GridNeedsRebuild() const {
    // The cells are made for a number of colliders and their typical size: far from either, they
    // hold too many or make too many references. Any cells find every pair; these only keep the
    // work per collider small.
    const std::size_t n = records_.size();
    if (rebuild_) return true;
    if (n > 2 * std::max<std::size_t>(builtFor_, 8) || 2 * n < builtFor_) return true;
    const double typical = n ? extentSum_ / static_cast<double>(n) : 0;
    if (typical > 2.0 * cell_ || (typical > 1e-3 && typical < 0.5 * cell_)) return true;
    // Colliders that are big whatever the cells (no finite bounds) do not ask for new ones.
    return big_.size() > 8 + n / 8 + 2 * bigWhenBuilt_;
}

void PhysicsWorld::RebuildGrid() {
    const std::size_t n = records_.size();
    extentSum_ = 0;
    Vector3 lowest(std::numeric_limits<float>::max()), highest(std::numeric_limits<float>::lowest());
    for (const Record& r : records_) {
        extentSum_ += r.extent;
        const Vector3 size = r.max - r.min;
        if (std::isfinite(std::max({size.x, size.y, size.z}))) {
            const Vector3 mid = (r.min + r.max) * 0.5f;
            lowest = glm::min(lowest, mid);
            highest = glm::max(highest, mid);
        }
    }
    // A uniform grid with cells about as large as a typical collider: each collider meets only
    // those in the cells it covers, so the cost per collider does not grow with their number.
    // Colliders far larger than the rest (or with no finite bounds) meet every other one instead.
    cell_ = std::max(static_cast<float>(n ? extentSum_ / static_cast<double>(n) : 1.0), 1e-3f);
    inv_ = 1.f / cell_;
    // A world only a few cells thick along one axis (a stage on the ground) gets one layer of
    // cells along it: each collider then covers half as many cells or fewer, and a cell holds at
    // most the few colliders stacked in that thickness.
    const Vector3 spread = highest - lowest;
    thin_ = spread.x <= spread.y && spread.x <= spread.z ? 0 : (spread.y <= spread.z ? 1 : 2);
    layered_ = n > 0 && spread[thin_] <= 4 * cell_;
    thinLo_ = n ? lowest[thin_] : 0;
    thinHi_ = n ? highest[thin_] : 0;
    builtFor_ = n;
    rebuild_ = false;
    for (Cell& c : cells_) c.members.clear();
    cells_.clear();
    std::size_t table = 64;
    while (table < 4 * n) table <<= 1;
    cellTable_.assign(table, -1);
    big_.clear();
    for (std::uint32_t i = 0; i < n; ++i) {
        records_[i].inGrid = false;
        PlaceCells(records_[i]);
        Insert(i);
    }
    bigWhenBuilt_ = big_.size();
}

PhysicsWorld::Cells PhysicsWorld::CellsOf(const Record& r) const {
    Cells out;
    bool finite = true;
    for (int a = 0; a < 3; ++a) {
        const float lo = std::floor(r.min[a] * inv_), hi = std::floor(r.max[a] * inv_);
        if (!(lo >= -1e6f && hi <= 1e6f)) {
            finite = false;
            out.lo[a] = out.hi[a] = 0;
        } else if (layered_ && a == thin_) out.lo[a] = out.hi[a] = 0;
        else {
            out.lo[a] = static_cast<std::int32_t>(lo);
            out.hi[a] = static_cast<std::int32_t>(hi);
        }
    }
    constexpr std::int64_t kMaxCells = 27;
    std::int64_t cells = 1;
    for (int a = 0; a < 3; ++a) cells *= std::int64_t{out.hi[a]} - out.lo[a] + 1;
    out.big = !finite || cells > kMaxCells;
    return out;
}

void PhysicsWorld::PlaceCells(Record& r) const {
    const Cells c = CellsOf(r);
    std::copy(c.lo, c.lo + 3, r.cellLo);
    std::copy(c.hi, c.hi + 3, r.cellHi);
    r.big = c.big;
}

std::uint64_t PhysicsWorld::CellKey(std::int32_t x, std::int32_t y, std::int32_t z) const {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x) & 0x1fffff) << 42) |
           (static_cast<std::uint64_t>(static_cast<std::uint32_t>(y) & 0x1fffff) << 21) |
           (static_cast<std::uint64_t>(static_cast<std::uint32_t>(z) & 0x1fffff));
}

namespace {
std::size_t CellHash(std::uint64_t key) { return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32); }
}  // namespace

std::int32_t PhysicsWorld::FindCell(std::uint64_t key) const {
    const std::size_t mask = cellTable_.size() - 1;
    for (std::size_t b = CellHash(key) & mask;; b = (b + 1) & mask) {
        const std::int32_t at = cellTable_[b];
        if (at < 0 || cells_[static_cast<std::size_t>(at)].key == key) return at;
    }
}

std::int32_t PhysicsWorld::CellFor(std::uint64_t key) {
    std::int32_t at = FindCell(key);
    if (at >= 0) return at;
    if (2 * (cells_.size() + 1) > cellTable_.size()) {
        // Cells stay once made (a collider moving back finds its room); the table grows with them.
        std::size_t size = cellTable_.size();
        while (2 * (cells_.size() + 1) > size) size *= 2;
        cellTable_.assign(size, -1);
        for (std::size_t k = 0; k < cells_.size(); ++k) {
            std::size_t b = CellHash(cells_[k].key) & (size - 1);
            while (cellTable_[b] >= 0) b = (b + 1) & (size - 1);
            cellTable_[b] = static_cast<std::int32_t>(k);
        }
    }
    std::size_t b = CellHash(key) & (cellTable_.size() - 1);
    while (cellTable_[b] >= 0) b = (b + 1) & (cellTable_.size() - 1);
    at = static_cast<std::int32_t>(cells_.size());
    cellTable_[b] = at;
    cells_.push_back({key, {}});
    return at;
}

// Calls fn(cell) for each cell the record covers.
#define TARN_FOR_CELLS(r, x, y, z)                                     \
    for (std::int32_t x = (r).cellLo[0]; x <= (r).cellHi[0]; ++x)      \
        for (std::int32_t y = (r).cellLo[1]; y <= (r).cellHi[1]; ++y) \
            for (std::int32_t z = (r).cellLo[2]; z <= (r).cellHi[2]; ++z)

void PhysicsWorld::Insert(std::uint32_t at) {
    Record& r = records_[at];
    r.inGrid = true;
    if (r.big) {
        big_.push_back(at);
        return;
    }
    TARN_FOR_CELLS(r, x, y, z) cells_[static_cast<std::size_t>(CellFor(CellKey(x, y, z)))].members.push_back(at);
}

void PhysicsWorld::Erase(std::uint32_t at) {
    Record& r = records_[at];
    if (!r.inGrid) return;
    r.inGrid = false;
    if (r.big) {
        std::erase(big_, at);
        return;
    }
    TARN_FOR_CELLS(r, x, y, z) {
        cells_[static_cast<std::size_t>(FindCell(CellKey(x, y, z)))].members.Remove(at);
    }
}

void PhysicsWorld::Shift(std::uint32_t at, const Cells& to) {
    // A collider that moves a little keeps most of its cells: only those it left or reached change.
    Record& r = records_[at];
    auto inside = [](const std::int32_t* lo, const std::int32_t* hi, std::int32_t x, std::int32_t y, std::int32_t z) {
        return x >= lo[0] && x <= hi[0] && y >= lo[1] && y <= hi[1] && z >= lo[2] && z <= hi[2];
    };
    TARN_FOR_CELLS(r, x, y, z) {
        if (inside(to.lo, to.hi, x, y, z)) continue;
        cells_[static_cast<std::size_t>(FindCell(CellKey(x, y, z)))].members.Remove(at);
    }
    for (std::int32_t x = to.lo[0]; x <= to.hi[0]; ++x)
        for (std::int32_t y = to.lo[1]; y <= to.hi[1]; ++y)
            for (std::int32_t z = to.lo[2]; z <= to.hi[2]; ++z)
                if (!inside(r.cellLo, r.cellHi, x, y, z))
                    cells_[static_cast<std::size_t>(CellFor(CellKey(x, y, z)))].members.push_back(at);
    std::copy(to.lo, to.lo + 3, r.cellLo);
    std::copy(to.hi, to.hi + 3, r.cellHi);
}

void PhysicsWorld::Rename(std::uint32_t from, std::uint32_t to) {
    const Record& r = records_[from];
    if (!r.inGrid) return;
    if (r.big) {
        std::replace(big_.begin(), big_.end(), from, to);
        return;
    }
    TARN_FOR_CELLS(r, x, y, z) {
        auto& m = cells_[static_cast<std::size_t>(FindCell(CellKey(x, y, z)))].members;
        std::replace(m.begin(), m.end(), from, to);
    }
}

template <class Visit>
void PhysicsWorld::ForEachNear(std::uint32_t at, Visit&& visit) const {
    const Record& r = records_[at];
    if (r.big) {
        for (std::uint32_t j = 0; j < records_.size(); ++j)
            if (j != at && records_[j].inGrid) visit(j);
        return;
    }
    // The neighbours' records are scattered: all of them are asked for before the first is read.
    const Members* cells[27];  // at most 27 cells (more make a big one)
    int n = 0;
    TARN_FOR_CELLS(r, x, y, z) {
        cells[n] = &cells_[static_cast<std::size_t>(FindCell(CellKey(x, y, z)))].members;
        for (const std::uint32_t j : *cells[n]) Prefetch(&records_[j]);
        ++n;
    }
    n = 0;
    TARN_FOR_CELLS(r, x, y, z) {
        for (const std::uint32_t j : *cells[n++]) {
            if (j == at) continue;
            const Record& o = records_[j];
            // A pair sharing several cells is looked at in the first of them only.
            if (x != std::max(r.cellLo[0], o.cellLo[0]) || y != std::max(r.cellLo[1], o.cellLo[1]) ||
                z != std::max(r.cellLo[2], o.cellLo[2]))
                continue;
            visit(j);
        }
    }
    for (const std::uint32_t j : big_) visit(j);
}

#undef TARN_FOR_CELLS

std::size_t PhysicsWorld::CountCandidatePairs() {
    Refresh(nullptr);
    std::size_t candidates = 0;
    for (std::uint32_t i = 0; i < records_.size(); ++i) {
        const Record& r = records_[i];
        // Each pair once: from its lower place, or from its one big side.
        ForEachNear(i, [&](std::uint32_t j) {
            const Record& o = records_[j];
            if (o.big != r.big ? o.big : j < i) return;
            candidates += Candidates(r, o);
        });
    }
    return candidates;
}

// ---- the step ----

void PhysicsWorld::Step(float dt) {
    for (Rigidbody* b : bodies_) {
        if (!b->isKinematic_ && b->velocity_ != Vector3(0)) b->transform()->Translate(b->velocity_ * dt);
    }
    // The lists are this step's own: a handler stepping the world again gets fresh ones.
    std::vector<std::uint32_t> changed = std::move(stepChanged_);
    changed.clear();
    Refresh(&changed);
    // Only pairs with a changed side can change: those of them in contact are pending until the
    // broad phase finds them overlapping still. Contacts and pairs of unchanged colliders stay.
    std::vector<Contact> enters = std::move(stepEnters_);
    enters.clear();
    std::vector<char> still = std::move(stepStill_);
    std::vector<std::uint32_t> pending = std::move(stepPending_);
    pending.clear();
    std::size_t candidates = 0;
    if (!changed.empty()) {
        changedMark_.resize(records_.size());
        for (const std::uint32_t i : changed) changedMark_[i] = 1;
        still.assign(contacts_.size(), 1);
        for (std::size_t i = 0; i < contacts_.size(); ++i) {
            const Contact& k = contacts_[i];
            if (changedMark_[k.a] | changedMark_[k.b]) {
                still[i] = 0;
                pending.push_back(static_cast<std::uint32_t>(i));
            }
        }
        IndexPairs(contacts_, pending, pendingSlots_);
        for (const std::uint32_t i : changed) {
            const Record& r = records_[i];
            ForEachNear(i, [&](std::uint32_t j) {
                const Record& o = records_[j];
                // A pair of two changed colliders is looked at from the one with the lower id.
                if (o.changed && o.id < r.id) return;
                if (!Candidates(r, o)) return;
                ++candidates;
                const bool first = r.id < o.id;
                const std::uint64_t lo = first ? r.id : o.id, hi = first ? o.id : r.id;
                const std::int32_t at = FindPair(contacts_, pendingSlots_, lo, hi);
                if (!ShapesOverlap(r.shape, o.shape)) return;
                if (at >= 0) still[static_cast<std::size_t>(at)] = 1;
                else enters.push_back({lo, hi, first ? i : j, first ? j : i});
            });
        }
        for (const std::uint32_t i : changed) {
            records_[i].changed = false;
            changedMark_[i] = 0;
        }
        std::sort(enters.begin(), enters.end());
    }
    lastCandidates_ = candidates;
    // Exits are few and their handlers may step the world again: theirs is a list of its own.
    std::vector<std::pair<Collider*, Collider*>> exits;
    for (const std::uint32_t i : pending)
        if (!still[i]) exits.emplace_back(colliders_[contacts_[i].a], colliders_[contacts_[i].b]);
    // The contacts now, in pair order, and the places of the new ones among them.
    std::vector<std::uint32_t> entered = std::move(stepEntered_);
    entered.clear();
    if (!exits.empty() || !enters.empty()) {
        std::vector<Contact> next = std::move(stepNext_);
        next.clear();
        next.reserve(contacts_.size() + enters.size());
        std::size_t e = 0;
        auto enter = [&] {
            entered.push_back(static_cast<std::uint32_t>(next.size()));
            next.push_back(enters[e++]);
        };
        for (std::size_t i = 0; i < contacts_.size(); ++i) {
            if (!still[i]) continue;
            while (e < enters.size() && enters[e] < contacts_[i]) enter();
            next.push_back(contacts_[i]);
        }
        while (e < enters.size()) enter();
        BeforeContactsChange();
        contacts_.swap(next);
        stepNext_ = std::move(next);
    }
    // The buffers keep their room for the next step.
    stepChanged_ = std::move(changed);
    stepEnters_ = std::move(enters);
    stepStill_ = std::move(still);
    stepPending_ = std::move(pending);
    // The others go out from the contact list itself, unless a handler changes it first (from
    // the exits on).
    Walk walk;
    walk.outer = walks_;
    walks_ = &walk;
    struct Leave {
        Walk*& walks;
        Walk* outer;
        ~Leave() { walks = outer; }
    } leave{walks_, walk.outer};
    // A handler may end a contact (by disabling a collider) before its turn: it then had its exit.
    const std::uint64_t departures = departures_, leaves = leaves_;
    for (const auto& [a, b] : exits) DeliverExit(a, b);
    std::size_t e = 0;
    // The components called for a contact are scattered in memory: they are asked for a few
    // contacts ahead, once the record saying who they are has come.
    constexpr std::size_t kAhead = 8;
    for (std::size_t i = 0;; ++i) {
        const std::vector<Contact>& list = walk.copied ? walk.copy : contacts_;
        if (i >= list.size()) break;
        if (i + 2 * kAhead < list.size() && leaves_ == leaves) {
            Prefetch(&hearers_[list[i + 2 * kAhead].a]);
            Prefetch(&hearers_[list[i + 2 * kAhead].b]);
        }
        if (i + kAhead < list.size() && leaves_ == leaves) {
            Prefetch(hearers_[list[i + kAhead].a].only);
            Prefetch(hearers_[list[i + kAhead].b].only);
        }
        Contact k = list[i];
        const bool isNew = e < entered.size() && entered[e] == i;
        e += isNew;
        if (departures_ != departures && !Has(k.lo, k.hi)) continue;
        if (leaves_ != leaves && !Locate(k)) continue;
        DeliverPair(isNew ? Kind::Enter : Kind::Stay, k);
    }
    stepEntered_ = std::move(entered);
}

namespace {
std::size_t PairHash(std::uint64_t lo, std::uint64_t hi) {
    return static_cast<std::size_t>((lo * 0x9E3779B97F4A7C15ull) ^ (hi * 0xC2B2AE3D27D4EB4Full) ^ (hi >> 29));
}
}  // namespace

void PhysicsWorld::IndexPairs(const std::vector<Contact>& list, const std::vector<std::uint32_t>& which, std::vector<std::int32_t>& slots) {
    std::size_t size = 16;
    while (size < which.size() * 2) size <<= 1;
    slots.assign(size, -1);
    for (const std::uint32_t i : which) {
        std::size_t b = PairHash(list[i].lo, list[i].hi) & (size - 1);
        while (slots[b] >= 0) b = (b + 1) & (size - 1);
        slots[b] = static_cast<std::int32_t>(i);
    }
}

std::int32_t PhysicsWorld::FindPair(const std::vector<Contact>& list, const std::vector<std::int32_t>& slots, std::uint64_t lo, std::uint64_t hi) {
    const std::size_t mask = slots.size() - 1;
    for (std::size_t b = PairHash(lo, hi) & mask;; b = (b + 1) & mask) {
        const std::int32_t at = slots[b];
        if (at < 0) return -1;
        const Contact& c = list[static_cast<std::size_t>(at)];
        if (c.lo == lo && c.hi == hi) return at;
    }
}

void PhysicsWorld::DeliverPair(Kind kind, Contact c) {
    // While the pair is a contact both colliders are in the world, hence alive.
    const std::uint64_t departures = departures_, leaves = leaves_;
    Deliver(kind, c.a, c.b, c.lo, c.hi);
    if (departures_ != departures && !Has(c.lo, c.hi)) return;
    if (leaves_ != leaves && !Locate(c)) return;
    Deliver(kind, c.b, c.a, c.lo, c.hi);
}

void PhysicsWorld::DeliverExit(Collider* a, Collider* b) {
    // A handler of the first side may destroy the second: hold weak handles.
    Ref<Collider> ra(a), rb(b);
    const std::uint64_t lo = a->InstanceId(), hi = b->InstanceId();
    DeliverTo(Kind::Exit, *a, *b, lo, hi);
    if (ra && rb) DeliverTo(Kind::Exit, *b, *a, lo, hi);
}

void PhysicsWorld::Listen(Hearers& h, const Collider& c, std::uint64_t reading) {
    h.known = true;
    h.reading = reading;
    h.count = 0;
    h.only = nullptr;
    const GameObject* go = c.gameObject();
    if (!go || go->IsPendingDestroy() || !go->activeInHierarchy()) return;
    for (const auto& comp : go->Components()) {
        if (comp->LacksTriggerHook(Component::TriggerHook::Stay) || !comp->isActiveAndEnabled()) continue;
        h.only = comp.get();
        if (++h.count == 2) return;
    }
}

inline void PhysicsWorld::Deliver(Kind kind, std::uint32_t self, std::uint32_t other, std::uint64_t lo, std::uint64_t hi) {
    Collider& me = *colliders_[self];
    Collider& them = *colliders_[other];
    if (kind == Kind::Stay) {
        // Who hears is worked out again only after something that decides it changed anywhere;
        // it is what DeliverTo would find.
        Hearers& h = hearers_[self];
        const std::uint64_t reading = Component::ActivationClockReading();
        if (!h.known || h.reading != reading) [[unlikely]]
            Listen(h, me, reading);
        if (h.count == 0) return;
        if (h.count == 1) {
            h.only->OnTriggerStay(them);
            return;
        }
    }
    DeliverTo(kind, me, them, lo, hi);
}

void PhysicsWorld::DeliverTo(Kind kind, Collider& self, Collider& other, std::uint64_t lo, std::uint64_t hi) {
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
        if (kind != Kind::Exit && departures_ != departures && !Has(lo, hi)) return;
        const auto& list = go->Components();
        if (i >= list.size()) return;
        Component* comp = list[i].get();
        if (hears(comp)) call(comp);
    }
}

}  // namespace Engine
