#pragma once
#include <cstdint>
#include <vector>

#include "tarn/engine/core/Object.h"
#include "tarn/engine/physics/Collider.h"

namespace Engine {

class Rigidbody;

// The trigger contacts of the current runtime. On every fixed step (after the components'
// FixedUpdate) it moves the non-kinematic bodies by their velocity, finds the overlapping
// collider pairs (a uniform grid over world bounds, then exact shape tests) and delivers
// OnTriggerEnter / Stay / Exit. Events of one step go out exits first, then the others, each in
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
    // Pairs whose bounds met in the last step (before the exact shape tests).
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
    // Plain pointers are safe: a collider leaves the world (and its contacts end) before it goes.
    struct Contact {
        std::uint64_t lo, hi;  // instance ids, lo < hi
        Collider* a;           // the one with id lo
        Collider* b;
        bool operator<(const Contact& o) const { return lo != o.lo ? lo < o.lo : hi < o.hi; }
    };
    enum class Kind { Enter, Stay, Exit };
    struct Entry;
    void FindOverlaps(std::vector<Contact>& out);
    // Calls visit(a, b) once for every pair whose bounds meet and that could report.
    template <class Visit>
    void ForEachCandidate(Visit&& visit);
    static bool Candidates(const Entry& a, const Entry& b);
    // The steps of ForEachCandidate.
    struct Extent {
        double extent;  // the sum of the entries' largest sizes
        Vector3 lowest, highest;  // the span of their middles
    };
    Extent GatherEntries();
    std::size_t AssignCells(const Extent& sizes);
    bool SortIntoGridOrder();
    template <class Visit>
    void VisitGridPairs(std::size_t refs, Visit& visit);
    template <class Visit>
    void VisitBigPairs(Visit& visit);
    void KeepGridOrder();
    void Deliver(Kind kind, Collider& self, Collider& other, const Contact& c);
    void DeliverPair(Kind kind, const Contact& c);
    void DeliverExit(Collider* a, Collider* b);
    bool Has(std::uint64_t lo, std::uint64_t hi) const;
    // A table from pairs to their place in contacts_, made at each step.
    void IndexContacts();
    std::int32_t FindContact(std::uint64_t lo, std::uint64_t hi) const;
    std::vector<std::int32_t> contactSlots_;

    int systemId_ = -1;
    std::vector<Collider*> colliders_;
    std::vector<Rigidbody*> bodies_;
    std::vector<Contact> contacts_;  // sorted
    std::vector<Contact> stepFound_, stepEnters_, stepStays_, stepNow_;  // a step's lists, kept for their room
    std::vector<char> stepStill_;
    std::size_t lastCandidates_ = 0;

    // Scratch space kept between steps.
    struct Entry {
        Collider* collider;
        WorldShape shape;
        const Rigidbody* body;
        std::uint64_t id;
        Vector3 min, max;
        std::int32_t cellLo[3], cellHi[3];  // grid cells covered
        bool big;                           // too many cells: tested against every other entry
    };
    std::vector<Entry> entries_;
    struct CellNode {
        std::uint64_t key;
        std::int32_t entry;
        std::int32_t next;
    };
    std::vector<std::uint32_t> order_;      // entries in grid order
    std::vector<std::uint64_t> orderKeys_;  // per entry: its place in that order
    std::vector<Collider*> reordered_;
    std::vector<std::int32_t> heads_;  // per hash bucket: the last node put there
    std::vector<CellNode> nodes_;
    std::vector<std::uint32_t> big_;
    // Counts the contacts ended outside the step (by colliders leaving), so that handlers need
    // not search the contact list unless something left.
    std::uint64_t departures_ = 0;
};

}  // namespace Engine
