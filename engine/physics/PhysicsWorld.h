#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

#include "tarn/engine/core/Object.h"
#include "tarn/engine/physics/Collider.h"

namespace Engine {

class Rigidbody;

// The trigger contacts of the current runtime. On every fixed step (after the components'
// FixedUpdate) it moves the non-kinematic bodies by their velocity, finds the overlapping
// collider pairs (a uniform grid over world bounds, then exact shape tests) and delivers
// OnTriggerEnter / Stay / Exit. Only the pairs with a collider that moved or changed since the
// last step are looked at again; the others keep what they were. Events of one step go out exits first, then the others, each in
// the order the colliders were created, so that a run is reproducible.
class PhysicsWorld {
public:
    PhysicsWorld() = default;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The world of the current runtime; made (with its fixed-step system) on first use.
    static PhysicsWorld& Current();
    static PhysicsWorld* TryCurrent();

    // One physics step of `dt` seconds (the runtime runs it; tests and tools may too).
    void Step(float dt);

    // Colliders taking part (enabled, on active objects), in no particular order.
    const std::vector<Collider*>& colliders() const { return colliders_; }
    std::size_t contactCount() const { return contacts_.size(); }
    // Whether the two colliders are in contact as of the last step.
    bool InContact(const Collider& a, const Collider& b) const;
    // Pairs whose bounds met that the last step looked at (before the exact shape tests): those
    // with a collider that moved or changed, as the others keep what they were.
    std::size_t lastCandidatePairs() const { return lastCandidates_; }
    // The broad phase alone, as of now: the pairs whose bounds meet (and that could report), with
    // no exact shape tests, no contact changes and no events.
    std::size_t CountCandidatePairs();

    // ---- used by colliders and bodies ----
    void Add(Collider* c);
    void Remove(Collider* c);
    // A collider that goes without leaving first (only at teardown): forgotten without events.
    void Forget(Collider* c);
    void Add(Rigidbody* b);
    void Remove(Rigidbody* b);

private:
    // A contact names its colliders by their places in colliders_ (kept right when a collider
    // leaves and the last one takes its place), so that a step walks contacts and records in
    // memory order without reaching into the colliders.
    struct Contact {
        std::uint64_t lo, hi;  // instance ids, lo < hi
        std::uint32_t a;       // the place of the one with id lo
        std::uint32_t b;
        bool operator<(const Contact& o) const { return lo != o.lo ? lo < o.lo : hi < o.hi; }
    };
    enum class Kind { Enter, Stay, Exit };
    // What the world knows of a collider (at the collider's place in colliders_): its world shape
    // and what it was made from, so that a collider whose transform and settings did not change
    // keeps it, and where it sits in the grid.
    // What the broad phase reads of every neighbour comes first, in one cache line; what each
    // step's refresh reads, in the next.
    struct alignas(64) Record {
        Vector3 min, max;
        std::int32_t cellLo[3];  // grid cells covered (from cellLo to cellHi)
        bool trigger;
        bool big;      // too many cells (or no finite bounds): meets every other record instead
        bool inGrid;   // placed in the grid (or in big_)
        bool changed;  // shape or settings changed since the last step looked
        std::uint64_t id;
        const GameObject* object;
        const Rigidbody* body;
        Collider* collider;
        const Transform* transform;
        std::uint64_t reading;  // the transform clock when the shape was made; 0: not yet
        Vector3 center;
        Vector4 params;
        std::int32_t cellHi[3];
        WorldShape shape;
        float extent;  // the shape's largest size (0 when not finite)
    };
    static bool Candidates(const Record& a, const Record& b);
    // Brings every record up to date with its collider; `changed` gets the places of the records
    // that changed since the last step.
    void Refresh(std::vector<std::uint32_t>* changed);
    // The grid: cells about as large as a typical collider, each listing the records in it.
    // The places listed in a cell: most cells hold a few, kept in the cell itself so that a
    // lookup reads one cache line.
    class Members {
    public:
        std::uint32_t* begin() { return size_ <= kInline ? held_ : more_.data(); }
        std::uint32_t* end() { return begin() + size_; }
        const std::uint32_t* begin() const { return size_ <= kInline ? held_ : more_.data(); }
        const std::uint32_t* end() const { return begin() + size_; }
        void push_back(std::uint32_t at) {
            if (size_ < kInline) held_[size_] = at;
            else {
                if (size_ == kInline) more_.assign(held_, held_ + kInline);
                more_.push_back(at);
            }
            ++size_;
        }
        // Takes out one that is listed (the last one takes its place).
        void Remove(std::uint32_t at) {
            std::uint32_t* it = std::find(begin(), end(), at);
            *it = *(end() - 1);
            if (size_ > kInline) {
                more_.pop_back();
                if (size_ - 1 == kInline) std::copy(more_.begin(), more_.end(), held_);
            }
            --size_;
        }
        void clear() {
            size_ = 0;
            more_.clear();
        }

    private:
        static constexpr std::uint32_t kInline = 6;
        std::uint32_t size_ = 0;
        std::uint32_t held_[kInline];
        std::vector<std::uint32_t> more_;  // all of them, when more than kInline
    };
    struct Cell {
        std::uint64_t key;
        Members members;
    };
    bool GridNeedsRebuild() const;
    void RebuildGrid();
    struct Cells {
        std::int32_t lo[3], hi[3];
        bool big;
    };
    Cells CellsOf(const Record& r) const;
    void PlaceCells(Record& r) const;
    // Moves a record placed in cells to others (neither of them big).
    void Shift(std::uint32_t at, const Cells& to);
    void Insert(std::uint32_t at);
    void Erase(std::uint32_t at);
    void Rename(std::uint32_t from, std::uint32_t to);
    std::uint64_t CellKey(std::int32_t x, std::int32_t y, std::int32_t z) const;
    std::int32_t FindCell(std::uint64_t key) const;
    std::int32_t CellFor(std::uint64_t key);
    // Calls visit(other) once for every record whose bounds meet those of the one at `at` (by the
    // grid, and the big ones), other than itself.
    template <class Visit>
    void ForEachNear(std::uint32_t at, Visit&& visit) const;
    // Who hears a collider's stays, as of an activation clock reading: most events of a step are
    // stays, and this keeps them from looking through objects and components each time.
    struct Hearers {
        std::uint64_t reading = 0;
        bool known = false;
        std::uint8_t count = 0;  // 0, 1, or 2 for several
        Component* only = nullptr;
    };
    static void Listen(Hearers& h, const Collider& c, std::uint64_t reading);
    void Deliver(Kind kind, std::uint32_t self, std::uint32_t other, std::uint64_t lo, std::uint64_t hi);
    void DeliverTo(Kind kind, Collider& self, Collider& other, std::uint64_t lo, std::uint64_t hi);
    void DeliverPair(Kind kind, Contact c);
    void DeliverExit(Collider* a, Collider* b);
    bool Has(std::uint64_t lo, std::uint64_t hi) const;
    // Brings the places in `c` up to date after colliders left; false when either is gone.
    bool Locate(Contact& c) const;
    // The walks over contacts_ that deliver events, innermost first: a change to contacts_ while
    // one is under way first gives it a copy of what it walks.
    struct Walk {
        std::vector<Contact> copy;
        bool copied = false;
        Walk* outer = nullptr;
    };
    void BeforeContactsChange();
    // A table from the pairs in `list` to their place there.
    static void IndexPairs(const std::vector<Contact>& list, const std::vector<std::uint32_t>& which, std::vector<std::int32_t>& slots);
    static std::int32_t FindPair(const std::vector<Contact>& list, const std::vector<std::int32_t>& slots, std::uint64_t lo, std::uint64_t hi);

    int systemId_ = -1;
    std::vector<Collider*> colliders_;
    std::vector<Record> records_;  // parallel to colliders_
    std::vector<Hearers> hearers_;  // parallel to colliders_
    std::vector<Rigidbody*> bodies_;
    std::vector<Contact> contacts_;  // sorted
    Walk* walks_ = nullptr;
    // A step's lists, kept for their room (a handler stepping the world again gets fresh ones).
    std::vector<Contact> stepEnters_, stepNext_;
    std::vector<char> stepStill_;
    std::vector<std::uint32_t> stepChanged_, stepPending_, stepEntered_;
    std::vector<std::uint8_t> changedMark_;  // by place: changed since the last step looked
    std::vector<std::int32_t> pendingSlots_;
    std::size_t lastCandidates_ = 0;

    std::vector<Cell> cells_;
    std::vector<std::int32_t> cellTable_;  // open addressing over cells_ by key; -1: empty
    std::vector<std::uint32_t> big_;
    std::vector<std::uint32_t> refreshed_;
    float cell_ = 0, inv_ = 0;  // 0: no grid yet
    int thin_ = 1;
    bool layered_ = false;
    float thinLo_ = 0, thinHi_ = 0;  // the span of middles along the thin axis when built
    std::size_t builtFor_ = 0;       // colliders when built
    double extentSum_ = 0;
    bool rebuild_ = false;
    std::size_t bigWhenBuilt_ = 0;
    // Counts the contacts ended outside the step (by colliders leaving), so that handlers need
    // not search the contact list unless something left.
    std::uint64_t departures_ = 0;
    // Counts the colliders that left (the last one then takes the place of each), so that a walk
    // over contacts need not look up their places again unless one left.
    std::uint64_t leaves_ = 0;
};

}  // namespace Engine
