/*
 * Keeps a spatial index of the live volumes and answers from it the ray and sphere queries and the
 * overlap reports of the physics step. Attaching a volume gives it a slot, and that slot number
 * indexes several parallel tables as well as the cells of a hashed grid. Changes only mark slots;
 * sync() later recomputes their shapes and cells, so it has to run before anything reads the
 * index. A step then compares each changed slot's partners with those of the step before, sorts
 * the differences into events and delivers them to the behaviours. Queries share the same tables
 * and scratch storage, so even the const ones write to them.
 */
#include "platform/collision.h"

#include <algorithm>
#include <cmath>

#include "platform/assert.h"
#include "platform/behaviour.h"
#include "platform/collision_shapes.h"

namespace platform {
namespace {

using shapes::Aabb;

// Grid cell edge in world units: about a sensor group's reach on a board whose cells are 20
// units apart and whose levels are 8 apart.
constexpr float kCellSize = 8.0f;
constexpr float kInvCell = 1.0f / kCellSize;
// A volume spanning more cells than this goes to the list that every query checks.
constexpr double kMaxCellsPerVolume = 64;
// Keeps a cell coordinate plus the bias of 2^20 between 1 and 2^21 - 1, so it fits the 21 bits
// that cellKey gives each axis.
constexpr int kCoordLimit = (1 << 20) - 1;

// Rounds down, so -0.5 falls in cell -1 and 8.0 in cell 1. The negated comparison also catches
// NaN, which lands on the lower limit instead of reaching an undefined conversion to int.
int cellCoord(float v) {
    float c = std::floor(v * kInvCell);
    if (!(c > -kCoordLimit)) return -kCoordLimit;
    if (c > kCoordLimit) return kCoordLimit;
    return static_cast<int>(c);
}

// Packs three biased coordinates into 63 bits, x highest. The top bit stays clear, so no key can
// equal CellTable's kEmpty marker.
std::uint64_t cellKey(int x, int y, int z) {
    constexpr std::uint64_t bias = 1u << 20;
    return ((std::uint64_t(x) + bias) << 42) | ((std::uint64_t(y) + bias) << 21) | (std::uint64_t(z) + bias);
}

// Inclusive bounds on each axis. The default has its ends below its starts, so its count is 0 and
// loops over it do nothing.
struct CellRange {
    int x0 = 0, y0 = 0, z0 = 0, x1 = -1, y1 = -1, z1 = -1;
    bool operator==(const CellRange&) const = default;
    // Uses double because a range between the coordinate limits spans about 2^21 cells an axis,
    // and the product of three of those would overflow int.
    double count() const { return double(x1 - x0 + 1) * double(y1 - y0 + 1) * double(z1 - z0 + 1); }
};

// Cells touched by a box, padded a little so that boxes touching across a cell boundary share a
// cell and rounding in the ray walk cannot step past a volume.
CellRange rangeOf(const Aabb& b) {
    // The pad grows with the coordinate because float spacing does. A box from 0 to 8 on an axis
    // is widened to about -0.001 … 8.001 and so covers cells -1, 0 and 1.
    auto pad = [](float v) { return 1e-3f + std::fabs(v) * 1e-6f; };
    return {cellCoord(b.lo.x - pad(b.lo.x)), cellCoord(b.lo.y - pad(b.lo.y)),
            cellCoord(b.lo.z - pad(b.lo.z)), cellCoord(b.hi.x + pad(b.hi.x)),
            cellCoord(b.hi.y + pad(b.hi.y)), cellCoord(b.hi.z + pad(b.hi.z))};
}

bool finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Open-addressing map from a cell key to the slots registered in that cell. Cells are never
// forgotten (a board touches a bounded set of them); an empty cell just holds an empty list.
class CellTable {
public:
    // The capacity has to be a power of two: mask_ wraps the probing and shift_ is derived from
    // the number of bits.
    CellTable() { rehash(1024); }

    // Linear probing that stops at the key or at the first empty place. It terminates because
    // get() keeps at least half of the places empty. The pointer is good only until a get() adds a
    // cell, which can move the buckets.
    const std::vector<std::uint32_t>* find(std::uint64_t key) const {
        std::size_t i = home(key);
        while (true) {
            if (keys_[i] == key) return &buckets_[index_[i]];
            if (keys_[i] == kEmpty) return nullptr;
            i = (i + 1) & mask_;
        }
    }
    // Returns the cell's list, adding an empty one when the key is new. The returned reference has
    // the same short life as the pointer from find().
    std::vector<std::uint32_t>& get(std::uint64_t key) {
        // Grows before probing, so the index found below stays right. With 1024 places the table
        // doubles when 512 cells exist, since (512 + 1) * 2 is more than 1024.
        if ((buckets_.size() + 1) * 2 > keys_.size()) rehash(keys_.size() * 2);
        std::size_t i = home(key);
        while (keys_[i] != kEmpty) {
            if (keys_[i] == key) return buckets_[index_[i]];
            i = (i + 1) & mask_;
        }
        keys_[i] = key;
        index_[i] = static_cast<std::uint32_t>(buckets_.size());
        bucketKeys_.push_back(key);
        return buckets_.emplace_back();
    }

private:
    static constexpr std::uint64_t kEmpty = ~0ull;
    // Multiplicative hashing: the top bits of the product are the best mixed, so those are kept.
    // For 1024 places shift_ is 54, which leaves 10 bits.
    std::size_t home(std::uint64_t key) const {
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_);
    }
    // Rebuilds only the key and index arrays from bucketKeys_. The buckets keep their numbers, so
    // no slot list is touched.
    void rehash(std::size_t capacity) {
        keys_.assign(capacity, kEmpty);
        index_.assign(capacity, 0);
        mask_ = capacity - 1;
        shift_ = 64;
        for (std::size_t c = capacity; c > 1; c >>= 1) --shift_;
        for (std::uint32_t b = 0; b < bucketKeys_.size(); ++b) {
            std::size_t i = home(bucketKeys_[b]);
            while (keys_[i] != kEmpty) i = (i + 1) & mask_;
            keys_[i] = bucketKeys_[b];
            index_[i] = b;
        }
    }

    std::vector<std::uint64_t> keys_;
    std::vector<std::uint32_t> index_;
    // Parallel to buckets_: entry b is the key of bucket b.
    std::vector<std::uint64_t> bucketKeys_;
    std::vector<std::vector<std::uint32_t>> buckets_;
    std::size_t mask_ = 0;
    int shift_ = 64;
};

// One volume's record (the walk that looks for moved nodes uses the compact Watch list instead).
// The fields the candidate tests read come first, then the shape.
struct Entry {
    Volume* vol = nullptr;  // nullptr: a free slot
    Node* node = nullptr;
    bool trigger = false;
    bool sphere = false;
    bool live = false;       // as last reported by the volume
    bool needsShape = true;  // shape must be computed before use
    shapes::WorldShape shape;
    int layer = 0;
    std::uint64_t nodeId = 0;
    std::uint32_t comp = 0;
    // Raised each time the slot is given to a new volume and kept when it is freed, so an event
    // queued for a former occupant no longer matches.
    std::uint32_t gen = 0;
    bool inGrid = false;  // registered in the grid or the large list
    bool large = false;
    bool darkened = false;   // went dark since the last step
    bool stepDirty = false;  // queued for the next step
    bool inStep = false;     // being handled by the current step
    CellRange cells;
    std::int32_t largeIndex = -1;
    // Symmetric between steps: if slot 3 lists 7, slot 7 lists 3. Code that changes one side must
    // change the other.
    std::vector<std::uint32_t> partners;  // overlapping slots as of the last step, sorted
};

// The stable order used for ties and results. Slot numbers would not do, because freed slots are
// reused.
bool before(const Entry& a, const Entry& b) {
    return a.nodeId != b.nodeId ? a.nodeId < b.nodeId : a.comp < b.comp;
}

void eraseSorted(std::vector<std::uint32_t>& v, std::uint32_t x) {
    auto it = std::lower_bound(v.begin(), v.end(), x);
    if (it != v.end() && *it == x) v.erase(it);
}

void insertSorted(std::vector<std::uint32_t>& v, std::uint32_t x) {
    auto it = std::lower_bound(v.begin(), v.end(), x);
    if (it == v.end() || *it != x) v.insert(it, x);
}

// Fills the gap with the last element, which is cheap but reorders the list. Only cell lists use
// it, and the results of queries do not depend on their order.
void eraseUnordered(std::vector<std::uint32_t>& v, std::uint32_t x) {
    for (std::size_t i = 0; i < v.size(); ++i)
        if (v[i] == x) {
            v[i] = v.back();
            v.pop_back();
            return;
        }
}

}  // namespace

struct CollisionWorld::Impl {
    std::vector<Entry> entries;
    std::vector<std::uint32_t> freeSlots;
    CellTable grid;
    std::vector<std::uint32_t> large;
    std::vector<std::uint32_t> dirty;
    Aabb bounds{};
    bool boundsEmpty = true;
    // The transform epoch at the last walk. The starting value makes the first query walk.
    std::uint64_t epoch = ~0ull;
    // Per slot, the node to watch for moves (nullptr while dark or free), the transform version
    // and shape fields the shape was computed from; kept apart so the walk over them is compact.
    struct Watch {
        Node* node = nullptr;
        Volume* vol = nullptr;
        std::uint64_t version = 0;
        Vec3 center, size;  // the shape fields read (a sphere's radius in size.x)
        bool trigger = false;
        bool sphere = false;
        bool bounded = false;  // in the grid (not the large list): counts for the ray region
    };
    std::vector<Watch> watch;
    std::vector<std::uint32_t> pendingShape;  // slots that became live since the last sync
    // Per slot, a compact copy of what rejects most candidates: the bounds and the layer's bit.
    struct Cull {
        Aabb bounds;
        std::uint32_t layerBit = 0;
    };
    std::vector<Cull> cull;
    std::vector<std::uint32_t> hits;  // scratch for sphere queries
    // A slot whose stamp equals the current stampNow was already considered in this pass, so a
    // volume registered in several cells is tested once.
    mutable std::vector<std::uint32_t> stamp;
    mutable std::uint32_t stampNow = 0;

    struct Event {
        bool start;
        std::uint32_t a, b;  // a first in stable order
        std::uint32_t genA, genB;
        std::uint64_t nodeA, nodeB;  // sort keys: node creation order, then component order
        std::uint32_t compA, compB;
        bool operator<(const Event& o) const {
            // Ends sort before starts, so a behaviour hears what it left before what it entered in
            // the same step.
            if (start != o.start) return !start;
            if (nodeA != o.nodeA) return nodeA < o.nodeA;
            if (compA != o.compA) return compA < o.compA;
            if (nodeB != o.nodeB) return nodeB < o.nodeB;
            return compB < o.compB;
        }
    };
    std::vector<Event> events;
    std::vector<std::uint32_t> stepSlots;
    std::vector<std::vector<std::uint32_t>> fresh;

    // Starts a new pass without clearing the stamps. They are cleared only when the counter wraps
    // to 0, as old stamps could then match again.
    std::uint32_t nextStamp() const {
        if (++stampNow == 0) {
            std::fill(stamp.begin(), stamp.end(), 0);
            stampNow = 1;
        }
        return stampNow;
    }

    void markStepDirty(std::uint32_t i) {
        Entry& e = entries[i];
        if (!e.stepDirty) {
            e.stepDirty = true;
            dirty.push_back(i);
        }
    }

    // Only ever widens the region. After a volume leaves, the region may be too big until the next
    // full sync, which costs rays some time but loses no hits.
    void growBounds(const Aabb& b) {
        if (boundsEmpty) {
            bounds = b;
            boundsEmpty = false;
            return;
        }
        bounds.lo = {std::min(bounds.lo.x, b.lo.x), std::min(bounds.lo.y, b.lo.y),
                     std::min(bounds.lo.z, b.lo.z)};
        bounds.hi = {std::max(bounds.hi.x, b.hi.x), std::max(bounds.hi.y, b.hi.y),
                     std::max(bounds.hi.z, b.hi.z)};
    }

    // Takes the slot out of the large list or out of its cells. It relies on e.large and e.cells
    // still describing the old placement, so it must run before either is overwritten.
    void unplace(std::uint32_t i) {
        Entry& e = entries[i];
        if (!e.inGrid) return;
        if (e.large) {
            // The last element fills the gap and its index is corrected. This also holds when the
            // removed slot is itself the last one, because largeIndex is reset only afterwards.
            std::uint32_t moved = large.back();
            large[e.largeIndex] = moved;
            entries[moved].largeIndex = e.largeIndex;
            large.pop_back();
            e.largeIndex = -1;
        } else {
            const CellRange& r = e.cells;
            for (int x = r.x0; x <= r.x1; ++x)
                for (int y = r.y0; y <= r.y1; ++y)
                    for (int z = r.z0; z <= r.z1; ++z) eraseUnordered(grid.get(cellKey(x, y, z)), i);
        }
        e.inGrid = false;
        watch[i].bounded = false;
    }

    // Moves the slot to where its new shape belongs. An invalid shape is registered nowhere, so
    // neither queries nor partner searches find it.
    void regrid(std::uint32_t i) {
        Entry& e = entries[i];
        if (!e.shape.valid) {
            unplace(i);
            return;
        }
        CellRange r = rangeOf(e.shape.bounds);
        bool isLarge = r.count() > kMaxCellsPerVolume;
        // A small move usually stays within the same cells, and then the lists need no change. The
        // flag is set again because refresh() has just reset the watch record.
        if (e.inGrid && !e.large && !isLarge && r == e.cells) {
            watch[i].bounded = true;
            growBounds(e.shape.bounds);
            return;
        }
        unplace(i);
        e.large = isLarge;
        e.inGrid = true;
        watch[i].bounded = !isLarge;
        if (isLarge) {
            e.largeIndex = static_cast<std::int32_t>(large.size());
            // Large volumes do not widen the bounds: those only clip the walk through the grid,
            // and raycast tests the large list separately.
            large.push_back(i);
            return;
        }
        e.cells = r;
        for (int x = r.x0; x <= r.x1; ++x)
            for (int y = r.y0; y <= r.y1; ++y)
                for (int z = r.z0; z <= r.z1; ++z) grid.get(cellKey(x, y, z)).push_back(i);
        growBounds(e.shape.bounds);
    }

    // Catches edits to the public shape fields, which do not change the node's transform version.
    // The negated equality makes a NaN field count as changed every time.
    bool paramsChanged(const Watch& w) const {
        if (w.vol->isTrigger != w.trigger) return true;
        if (w.sphere) {
            const auto& s = static_cast<const SphereVolume&>(*w.vol);
            return !(s.center == w.center) || !(s.radius == w.size.x);
        }
        const auto& b = static_cast<const BoxVolume&>(*w.vol);
        return !(b.center == w.center) || !(b.size == w.size);
    }

    // Recomputes everything derived from the node and the shape fields, then registers the slot
    // and queues it for the next step. Until this runs, queries see the old placement.
    void refresh(std::uint32_t i) {
        Entry& e = entries[i];
        e.trigger = e.vol->isTrigger;
        Watch& wt = watch[i];
        // Recording the version and fields that the shape is computed from is what stops the next
        // walk from refreshing again. It leaves bounded false, so regrid() must come later.
        wt = {e.node, e.vol, e.node->transformVersion(), {}, {}, e.trigger, e.sphere};
        if (e.sphere) {
            const auto& s = static_cast<const SphereVolume&>(*e.vol);
            wt.center = s.center;
            wt.size = {s.radius, 0, 0};
        } else {
            const auto& b = static_cast<const BoxVolume&>(*e.vol);
            wt.center = b.center;
            wt.size = b.size;
        }
        e.layer = e.node->layer();
        e.shape = shapes::worldShapeOf(*e.vol);
        // The shift needs a layer from 0 to 31. Layer 3 gives 8, which is tested against the mask
        // of a query.
        cull[i] = {e.shape.bounds, 1u << e.layer};
        e.needsShape = false;
        regrid(i);
        markStepDirty(i);
    }

    // Brings every live volume's shape up to date. Volumes that became live are placed from a
    // list; moved ones are found by walking the watched nodes, which queries do only when some
    // node moved since the last walk. The physics step always walks and also compares the shape
    // fields, so changed fields are seen there.
    void sync(bool full) {
        // Runs even when no node has moved, because a slot that just became live is not watched
        // yet. An entry may be stale: the volume may have gone dark or been removed, or it may be
        // listed twice. The conditions skip all of these.
        for (std::uint32_t i : pendingShape) {
            Entry& e = entries[i];
            if (e.vol && e.live && e.needsShape) refresh(i);
        }
        pendingShape.clear();
        std::uint64_t now = sceneTransformEpoch();
        if (!full && now == epoch) return;
        epoch = now;
        if (!full) {
            // Edits to the shape fields are not looked for here, so a query sees a new radius only
            // after a step or a move of the node.
            for (std::uint32_t i = 0; i < watch.size(); ++i)
                if (watch[i].node && watch[i].node->transformVersion() != watch[i].version) refresh(i);
            return;
        }
        // The full walk also shrinks the occupied region back to what is there now.
        boundsEmpty = true;
        for (std::uint32_t i = 0; i < watch.size(); ++i) {
            const Watch& wt = watch[i];
            if (!wt.node) continue;
            if (wt.node->transformVersion() != wt.version || paramsChanged(wt)) refresh(i);
            // wt refers to the record in the table, so after a refresh this reads the new bounded
            // flag along with the new bounds.
            if (wt.bounded) growBounds(cull[i].bounds);
        }
    }

    // Live volumes on other nodes that make a reporting pair with slot d, sorted.
    void partnersOf(std::uint32_t d, std::vector<std::uint32_t>& out) {
        out.clear();
        const Entry& e = entries[d];
        if (!e.live || !e.inGrid) return;
        std::uint32_t s = nextStamp();
        // Stamping the slot itself keeps a volume from becoming its own partner.
        stamp[d] = s;
        auto consider = [&](std::uint32_t c) {
            if (stamp[c] == s) return;
            stamp[c] = s;
            if (!cull[c].bounds.overlaps(e.shape.bounds)) return;
            const Entry& o = entries[c];
            // Volumes of one node never pair, and two volumes that are both not triggers report
            // nothing.
            if (o.node == e.node || !(e.trigger || o.trigger)) return;
            if (shapes::overlaps(e.shape, o.shape)) out.push_back(c);
        };
        for (std::uint32_t c : large) consider(c);
        if (e.large) {
            // A large volume has no cells to look in, so it is compared with every registered
            // slot. Those from the large list are already stamped and are skipped.
            for (std::uint32_t c = 0; c < entries.size(); ++c)
                if (entries[c].vol && entries[c].inGrid) consider(c);
        } else {
            const CellRange& r = e.cells;
            for (int x = r.x0; x <= r.x1; ++x)
                for (int y = r.y0; y <= r.y1; ++y)
                    for (int z = r.z0; z <= r.z1; ++z)
                        if (auto* b = grid.find(cellKey(x, y, z)))
                            for (std::uint32_t c : *b) consider(c);
        }
        // collectReports merges this list with the previous one, and that needs both in ascending
        // slot order.
        std::sort(out.begin(), out.end());
    }

    // Puts the pair in stable order and copies generations and sort keys, so the event can be
    // sorted and checked even if a handler frees the slots.
    void addEvent(bool start, std::uint32_t x, std::uint32_t y) {
        if (before(entries[y], entries[x])) std::swap(x, y);
        const Entry &ex = entries[x], &ey = entries[y];
        events.push_back({start, x, y, ex.gen, ey.gen, ex.nodeId, ey.nodeId, ex.comp, ey.comp});
    }

    // Compares the pairs of every changed volume with the last step and queues the reports.
    void collectReports() {
        stepSlots.clear();
        // The list may hold slots freed since they were queued, or a reused slot twice. A free
        // slot has no volume, and the second mention finds stepDirty already cleared.
        for (std::uint32_t i : dirty) {
            Entry& e = entries[i];
            if (e.vol && e.stepDirty) {
                e.stepDirty = false;
                e.inStep = true;
                stepSlots.push_back(i);
            }
        }
        dirty.clear();
        if (fresh.size() < stepSlots.size()) fresh.resize(stepSlots.size());
        // All new partner lists are computed first, so the loop below compares complete old and
        // new states and knows which slots have a fresh list.
        for (std::size_t k = 0; k < stepSlots.size(); ++k) partnersOf(stepSlots[k], fresh[k]);

        events.clear();
        for (std::size_t k = 0; k < stepSlots.size(); ++k) {
            std::uint32_t d = stepSlots[k];
            const std::vector<std::uint32_t>& was = entries[d].partners;
            const std::vector<std::uint32_t>& now = fresh[k];
            std::size_t i = 0, j = 0;
            // Merges two sorted lists. With was = {2, 5} and now = {5, 7}, slot 2 has ended, 5
            // continues and 7 has started.
            while (i < was.size() || j < now.size()) {
                bool inWas, inNow;
                std::uint32_t p;
                if (j == now.size() || (i < was.size() && was[i] < now[j])) {
                    p = was[i++];
                    inWas = true;
                    inNow = false;
                } else if (i == was.size() || now[j] < was[i]) {
                    p = now[j++];
                    inWas = false;
                    inNow = true;
                } else {
                    p = was[i];
                    ++i;
                    ++j;
                    inWas = inNow = true;
                }
                Entry& o = entries[p];
                Entry& e = entries[d];
                // A pair of two changed volumes is handled once, from its lower slot.
                if (o.inStep && p < d) continue;
                if (inWas && !inNow) {
                    // A partner outside this step has no fresh list to swap in, so its side of the
                    // pair is corrected here.
                    if (!o.inStep) eraseSorted(o.partners, d);
                    // No end is reported when either volume went dark since the last step, even if
                    // it is live again by now. The partner lists are corrected all the same.
                    if (e.live && o.live && !e.darkened && !o.darkened) addEvent(false, d, p);
                } else if (!inWas && inNow) {
                    if (!o.inStep) insertSorted(o.partners, d);
                    addEvent(true, d, p);
                } else if (e.darkened || o.darkened) {
                    // The pair overlapped at both steps but one side was dark in between, so it
                    // counts as a new contact and is reported as another start.
                    addEvent(true, d, p);
                }
            }
        }
        for (std::size_t k = 0; k < stepSlots.size(); ++k) {
            Entry& e = entries[stepSlots[k]];
            // Swapping hands the old list's storage to fresh for reuse. It must wait until every
            // pair has been compared, since the loop above reads the old lists.
            e.partners.swap(fresh[k]);
            e.inStep = false;
            e.darkened = false;
        }
        std::sort(events.begin(), events.end());
    }

    // Resolves a slot recorded earlier, or gives nullptr if the volume was removed, its slot was
    // given to another or it is not live now.
    Volume* liveVolume(std::uint32_t slot, std::uint32_t gen) const {
        if (slot >= entries.size()) return nullptr;
        const Entry& e = entries[slot];
        if (!e.vol || e.gen != gen || !e.vol->isLive()) return nullptr;
        return e.vol;
    }

    void deliver() {
        // Handlers may add volumes (the entry table can grow), hide or remove anything; every
        // volume is looked up again by slot and generation before each call.
        std::vector<Event> queue;
        // Works on a local list so that nothing a handler causes in events can disturb this loop.
        queue.swap(events);
        for (const Event& ev : queue) {
            for (int side = 0; side < 2; ++side) {
                std::uint32_t self = side == 0 ? ev.a : ev.b, other = side == 0 ? ev.b : ev.a;
                std::uint32_t selfGen = side == 0 ? ev.genA : ev.genB,
                              otherGen = side == 0 ? ev.genB : ev.genA;
                Volume* v = liveVolume(self, selfGen);
                // Side 0 tells a's node about b, side 1 tells b's node about a. If a handler of
                // the first side hides either volume, the second side hears nothing.
                if (!v || !liveVolume(other, otherGen)) break;
                // Fixed before the calls, so a behaviour that a handler adds to this node does not
                // get the event that is being delivered.
                std::size_t count = v->node().components().size();
                bool dropped = false;
                for (std::size_t c = 0; c < count; ++c) {
                    Volume* sv = liveVolume(self, selfGen);
                    Volume* ov = liveVolume(other, otherGen);
                    if (!sv || !ov) {
                        dropped = true;
                        break;
                    }
                    const auto& comps = sv->node().components();
                    // The component list is fetched again for each call and may have become
                    // shorter than the count taken above.
                    if (c >= comps.size()) break;
                    Behaviour* b = comps[c]->asBehaviour();
                    if (!b || !b->isLive() || !b->created()) continue;
                    if (ev.start)
                        b->onTriggerStart(*ov);
                    else
                        b->onTriggerEnd(*ov);
                }
                if (dropped) break;
            }
        }
        queue.clear();
        if (events.empty()) events.swap(queue);  // keep the capacity
    }
};

void Volume::attached() {
    runtime().collision().volumeAttached(*this);
}
void Volume::liveChanged() {
    runtime().collision().volumeLiveChanged(*this);
}

CollisionWorld::CollisionWorld(Runtime& rt) : rt_(rt), impl_(std::make_unique<Impl>()) {}
CollisionWorld::~CollisionWorld() = default;

// Gives the volume a slot, reusing a freed one if there is one. The volume is not live here yet:
// it enters the grid only after volumeLiveChanged and a sync.
void CollisionWorld::volumeAttached(Volume& v) {
    Impl& w = *impl_;
    std::uint32_t slot;
    if (!w.freeSlots.empty()) {
        slot = w.freeSlots.back();
        w.freeSlots.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(w.entries.size());
        w.entries.emplace_back();
        // These tables must grow together with entries, since all are indexed by slot without a
        // further check.
        w.stamp.push_back(0);
        w.watch.emplace_back();
        w.cull.emplace_back();
    }
    Entry& e = w.entries[slot];
    // Read before the reset below, which would put the generation back to 0.
    std::uint32_t gen = e.gen + 1;
    e = Entry{};
    e.gen = gen;
    e.vol = &v;
    e.node = &v.node();
    e.nodeId = e.node->id();
    e.node->watchTransform();
    const auto& comps = e.node->components();
    // Searches from the back, where a component that was just added is likely to be.
    for (std::size_t c = comps.size(); c-- > 0;)
        if (comps[c].get() == &v) {
            e.comp = static_cast<std::uint32_t>(c);
            break;
        }
    // Decides which type refresh() and paramsChanged() cast to.
    e.sphere = v.shape() == Volume::Shape::Sphere;
    v.slot_ = static_cast<std::int32_t>(slot);
}

// Does little work at once, since a volume may be switched several times before its shape is
// needed. Volumes without a slot are ignored, which covers those already removed.
void CollisionWorld::volumeLiveChanged(Volume& v) {
    Impl& w = *impl_;
    if (v.slot_ < 0) return;
    auto slot = static_cast<std::uint32_t>(v.slot_);
    ACEQUIA_ASSERT(slot < w.entries.size() && w.entries[slot].vol == &v, "a volume's slot holds that volume");
    Entry& e = w.entries[slot];
    bool now = v.isLive();
    if (now == e.live) return;
    e.live = now;
    if (now) {
        e.needsShape = true;
        w.pendingShape.push_back(slot);
    } else {
        // Going dark takes effect for queries immediately, because the slot leaves the grid here.
        // The partner list stays until the next step, which needs it for its comparison.
        w.watch[slot].node = nullptr;
        e.darkened = true;
        w.unplace(slot);
    }
    w.markStepDirty(slot);
}

// Frees the slots of the node's volumes at once. The pairs are erased on both sides here, so the
// next step finds no difference and reports no end for a removed volume.
void CollisionWorld::nodeRemoved(Node& node) {
    Impl& w = *impl_;
    for (const auto& c : node.components()) {
        auto* v = dynamic_cast<Volume*>(c.get());
        if (!v || v->slot_ < 0) continue;
        auto slot = static_cast<std::uint32_t>(v->slot_);
        ACEQUIA_ASSERT(slot < w.entries.size() && w.entries[slot].vol == v, "a removed volume's slot holds it");
        // Has to come before the entry is reset, because it needs the recorded cells.
        w.unplace(slot);
        Entry& e = w.entries[slot];
        for (std::uint32_t p : e.partners) eraseSorted(w.entries[p].partners, slot);
        std::uint32_t gen = e.gen;
        e = Entry{};
        e.gen = gen;
        w.watch[slot] = {};
        v->slot_ = -1;
        w.freeSlots.push_back(slot);
    }
}

// Reports rest on up-to-date shapes, so sync comes first. Handlers run last, and the changes they
// make are queued for the next step.
void CollisionWorld::physicsStep(Runtime&) {
    impl_->sync(true);
    impl_->collectReports();
    impl_->deliver();
}

// Finds the nearest hit within maxDistance on the layers in the mask, testing large volumes first
// and then walking the grid cells along the ray.
std::optional<RayHit> CollisionWorld::raycast(const Ray& ray, float maxDistance, std::uint32_t mask) const {
    Impl& w = *impl_;
    w.sync(false);
    Vec3 o = ray.origin;
    float len = ray.direction.length();
    // Written so that NaN fails as well. A zero direction, a non-finite origin or a negative
    // distance gives no hit.
    if (!(len > 0) || !std::isfinite(len) || !finite(o) || !(maxDistance >= 0)) return std::nullopt;
    Vec3 d = ray.direction / len;

    float bestT = maxDistance;
    std::int64_t best = -1;
    Vec3 bestNormal;
    std::uint32_t s = w.nextStamp();
    auto test = [&](std::uint32_t c) {
        if (w.stamp[c] == s) return;
        w.stamp[c] = s;
        if (!(w.cull[c].layerBit & mask)) return;
        const Entry& e = w.entries[c];
        float t;
        Vec3 n;
        if (!shapes::rayEnter(e.shape, o, d, bestT, t, n)) return;
        // At equal distance the first volume in stable order wins, whatever order the cells are
        // visited in. Without the check on best, a hit at exactly maxDistance would be refused.
        if (t < bestT || best < 0 || before(e, w.entries[best])) {
            bestT = t;
            best = c;
            bestNormal = n;
        }
    };
    for (std::uint32_t c : w.large) test(c);

    if (!w.boundsEmpty) {
        // Clip the ray to the occupied region, padded by a cell.
        Vec3 lo = w.bounds.lo - Vec3{kCellSize, kCellSize, kCellSize};
        Vec3 hi = w.bounds.hi + Vec3{kCellSize, kCellSize, kCellSize};
        // t0 and t1 are the distances at which the ray enters and leaves the region. A hit on a
        // large volume has already shortened t1.
        float t0 = 0, t1 = bestT;
        bool hit = true;
        for (int a = 0; a < 3 && hit; ++a) {
            // A ray parallel to this axis never crosses its two planes, so it only has to lie
            // between them, and the division below is avoided.
            if (std::fabs(d[a]) < 1e-12f) {
                if (o[a] < lo[a] || o[a] > hi[a]) hit = false;
                continue;
            }
            float ta = (lo[a] - o[a]) / d[a], tb = (hi[a] - o[a]) / d[a];
            if (ta > tb) std::swap(ta, tb);
            t0 = std::max(t0, ta);
            t1 = std::min(t1, tb);
            if (t0 > t1) hit = false;
        }
        if (hit) {
            float span = t1 - t0;
            // Estimates the cells crossed: 800 units along one axis give 3 + 100 = 103.
            double steps = 3;
            for (int a = 0; a < 3; ++a) steps += std::fabs(d[a]) * double(span) * kInvCell;
            if (steps > std::max<double>(1024, double(w.entries.size()))) {
                // A walk through very many cells (far-flung volumes): test every volume instead.
                for (std::uint32_t c = 0; c < w.entries.size(); ++c)
                    if (w.entries[c].vol && w.entries[c].inGrid) test(c);
            } else {
                Vec3 p = o + d * t0;
                int cell[3] = {cellCoord(p.x), cellCoord(p.y), cellCoord(p.z)};
                int stepDir[3];
                float tMax[3], tDelta[3];
                for (int a = 0; a < 3; ++a) {
                    if (d[a] > 1e-12f) {
                        stepDir[a] = 1;
                        // tMax is the distance from the ray's origin to the next cell boundary on
                        // this axis, tDelta the distance between boundaries. From x = 3 with d = 1
                        // the first is 5 and the second 8.
                        tMax[a] = (float(cell[a] + 1) * kCellSize - o[a]) / d[a];
                        tDelta[a] = kCellSize / d[a];
                    } else if (d[a] < -1e-12f) {
                        stepDir[a] = -1;
                        tMax[a] = (float(cell[a]) * kCellSize - o[a]) / d[a];
                        tDelta[a] = -kCellSize / d[a];
                    } else {
                        stepDir[a] = 0;
                        tMax[a] = kUnlimited;
                        tDelta[a] = kUnlimited;
                    }
                }
                float tCell = t0;
                while (true) {
                    // A volume found in one cell may be hit further on, in a later cell, so the
                    // first hit does not end the walk. It ends when a cell begins beyond the best
                    // hit, with some slack for rounding.
                    if (tCell > bestT + 1e-4f + bestT * 1e-5f) break;
                    if (auto* b = w.grid.find(cellKey(cell[0], cell[1], cell[2])))
                        for (std::uint32_t c : *b) test(c);
                    // Steps along the axis whose boundary comes first: tMax of 5, 9 and 7 picks
                    // axis 0.
                    int a = tMax[0] < tMax[1] ? (tMax[0] < tMax[2] ? 0 : 2) : (tMax[1] < tMax[2] ? 1 : 2);
                    if (tMax[a] > t1) break;
                    tCell = tMax[a];
                    tMax[a] += tDelta[a];
                    cell[a] += stepDir[a];
                    if (cell[a] <= -kCoordLimit || cell[a] >= kCoordLimit) break;
                }
            }
        }
    }
    if (best < 0) return std::nullopt;
    const Entry& e = w.entries[best];
    return RayHit{e.vol, e.node, o + d * bestT, bestNormal, bestT};
}

// Returns the volumes touching the sphere in stable order. A radius of 0 is allowed; a negative or
// non-finite one gives an empty list.
std::vector<Volume*> CollisionWorld::overlapSphere(Vec3 center, float radius, std::uint32_t mask) const {
    Impl& w = *impl_;
    w.sync(false);
    std::vector<Volume*> out;
    if (!(radius >= 0) || !std::isfinite(radius) || !finite(center)) return out;
    std::vector<std::uint32_t>& hits = w.hits;
    hits.clear();
    Aabb q{center - Vec3{radius, radius, radius}, center + Vec3{radius, radius, radius}};
    std::uint32_t s = w.nextStamp();
    auto test = [&](std::uint32_t c) {
        if (w.stamp[c] == s) return;
        w.stamp[c] = s;
        if (!(w.cull[c].layerBit & mask) || !w.cull[c].bounds.overlaps(q)) return;
        if (shapes::overlapsSphere(w.entries[c].shape, center, radius)) hits.push_back(c);
    };
    for (std::uint32_t c : w.large) test(c);
    CellRange r = rangeOf(q);
    // When the sphere spans more cells than there are slots, and more than 64, going through the
    // slots is the shorter way.
    if (r.count() > std::max<double>(kMaxCellsPerVolume, double(w.entries.size()))) {
        for (std::uint32_t c = 0; c < w.entries.size(); ++c)
            if (w.entries[c].vol && w.entries[c].inGrid) test(c);
    } else {
        for (int x = r.x0; x <= r.x1; ++x)
            for (int y = r.y0; y <= r.y1; ++y)
                for (int z = r.z0; z <= r.z1; ++z)
                    if (auto* b = w.grid.find(cellKey(x, y, z)))
                        for (std::uint32_t c : *b) test(c);
    }
    std::sort(hits.begin(), hits.end(),
              [&](std::uint32_t a, std::uint32_t b) { return before(w.entries[a], w.entries[b]); });
    out.reserve(hits.size());
    for (std::uint32_t c : hits) out.push_back(w.entries[c].vol);
    return out;
}

// Takes the same path as overlapSphere but stops at the first match, so it needs neither stamps
// nor sorting. A volume in several cells may be tested more than once, which does not change the
// answer.
bool CollisionWorld::checkSphere(Vec3 center, float radius, std::uint32_t mask) const {
    Impl& w = *impl_;
    w.sync(false);
    if (!(radius >= 0) || !std::isfinite(radius) || !finite(center)) return false;
    Aabb q{center - Vec3{radius, radius, radius}, center + Vec3{radius, radius, radius}};
    auto test = [&](std::uint32_t c) {
        if (!(w.cull[c].layerBit & mask) || !w.cull[c].bounds.overlaps(q)) return false;
        return shapes::overlapsSphere(w.entries[c].shape, center, radius);
    };
    for (std::uint32_t c : w.large)
        if (test(c)) return true;
    CellRange r = rangeOf(q);
    if (r.count() > std::max<double>(kMaxCellsPerVolume, double(w.entries.size()))) {
        for (std::uint32_t c = 0; c < w.entries.size(); ++c)
            if (w.entries[c].vol && w.entries[c].inGrid && test(c)) return true;
        return false;
    }
    for (int x = r.x0; x <= r.x1; ++x)
        for (int y = r.y0; y <= r.y1; ++y)
            for (int z = r.z0; z <= r.z1; ++z)
                if (auto* b = w.grid.find(cellKey(x, y, z)))
                    for (std::uint32_t c : *b)
                        if (test(c)) return true;
    return false;
}

std::optional<Ray> CollisionWorld::mainCameraRay(Vec2 screenPoint) const {
    Camera* cam = rt_.mainCamera();
    if (!cam) return std::nullopt;
    return cam->screenPointToRay(screenPoint, rt_.input().screenSize());
}

// Reports the pairs recorded by the last step without a sync, so moves made since then do not
// show, and a volume that has gone dark since is still listed.
std::vector<std::pair<Volume*, Volume*>> CollisionWorld::overlappingPairs() const {
    const Impl& w = *impl_;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> slots;
    for (std::uint32_t i = 0; i < w.entries.size(); ++i) {
        const Entry& e = w.entries[i];
        if (!e.vol) continue;
        // Each pair is stored on both sides, so it is taken only from the volume that comes first
        // in stable order.
        for (std::uint32_t p : e.partners)
            if (before(e, w.entries[p])) slots.emplace_back(i, p);
    }
    std::sort(slots.begin(), slots.end(), [&](const auto& x, const auto& y) {
        if (x.first != y.first) return before(w.entries[x.first], w.entries[y.first]);
        return before(w.entries[x.second], w.entries[y.second]);
    });
    std::vector<std::pair<Volume*, Volume*>> out;
    out.reserve(slots.size());
    for (auto [a, b] : slots) out.emplace_back(w.entries[a].vol, w.entries[b].vol);
    return out;
}

}  // namespace platform
