// Collision benchmarks on a synthetic board of the game's size (7x7 cells, three levels, 147
// pieces, 4 116 volumes): one physics step with its overlap reports while a block is carried and
// 250 sensor spheres are shown or hidden, a batch of 1 000 sphere probes and batches of 1 000
// rays (camera rays onto the board, and rays across it). Each is measured for the collision
// world, for a brute-force reference (every pair, every volume) and, when Bullet is available,
// for Bullet's btCollisionWorld (ghost objects for triggers, contactTest for probes, rayTest for
// rays) on the same shapes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "platform/behaviour.h"
#include "platform/collision.h"
#include "platform/collision_shapes.h"
#include "platform/runtime.h"
#include "support/board_layout.h"

#ifdef ACEQUIA_WITH_BULLET
#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <btBulletCollisionCommon.h>
#endif

namespace {

using namespace platform;

constexpr int kLayerBloque = 8;
constexpr int kLayerObjeto = 9;
// With k % kSteps in both apply methods, every implementation replays the same changes in the same
// order.
constexpr int kSteps = 64;  // the change schedule repeats after this many steps
// Must not exceed the number of sensor spheres (147 pieces x 20 = 2,940), because each step takes
// its first kToggles entries from a shuffled list of that length.
constexpr int kToggles = 250;
constexpr int kQueries = 1000;
constexpr float kRayLength = 1000;

// The counters are static and so shared by every instance on every board. A reader has to zero
// them before the step it wants to count, as BM_Step_World does.
class ReportCounter : public Behaviour {
public:
    static inline long starts = 0, ends = 0;
    void onTriggerStart(Volume&) override { ++starts; }
    void onTriggerEnd(Volume&) override { ++ends; }
};

struct StepChange {
    Vec3 carried;              // position of the carried block's root
    std::vector<int> toggles;  // sensor sphere indices to show or hide
};

struct Probe {
    Vec3 center;
    float radius;
    std::uint32_t mask;
};

struct RayQuery {
    Ray ray;
    std::uint32_t mask;
};

// The board: pieces with a body, a top surface, six inlet triggers with a counting behaviour,
// sixteen outlet spheres and four cascade spheres; half the spheres start hidden.
struct Board {
    // Owns the nodes and volumes that the raw pointers below refer to, so those pointers are valid
    // only as long as this Board.
    Runtime rt;
    std::vector<Volume*> volumes;    // creation order
    std::vector<Node*> sphereNodes;  // the toggled sensor spheres
    // Runs parallel to sphereNodes: entry s gives the position in volumes of the sphere on
    // sphereNodes[s].
    std::vector<int> sphereVolume;   // index into volumes for each sensor sphere
    Node* carried = nullptr;
    std::vector<int> carriedVolumes;  // indices of the carried block's volumes
    std::vector<StepChange> changes;
    std::vector<Probe> probes;
    std::vector<RayQuery> rays;        // from the camera down onto the board
    std::vector<RayQuery> raysAcross;  // level with the board, many of them missing everything

    Board() {
        // The fixed seed gives every Board the same layout, schedule, probes and rays, which is
        // what makes the implementations comparable. Adding, removing or reordering a draw changes
        // everything generated after it.
        std::mt19937 rng(7);
        auto uni = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
        const Vec3 inletPos[6] = {{-9, 0, 0}, {0, 0, 9}, {9, 0, 0}, {0, 0, -9}, {0, 0, 0}, {0, 3, 0}};
        const Vec3 outletPos[4] = {{-12, 0, 0}, {0, 0, 12}, {12, 0, 0}, {0, 0, -12}};
        const Vec3 cascadePos[4] = {{-10, -3, 0}, {0, -3, 10}, {10, -3, 0}, {0, -3, -10}};
        for (int level = 0; level < 3; ++level)
            for (int x = 0; x < 7; ++x)
                for (int z = 0; z < 7; ++z) {
                    Node& root = rt.createNode("piece");
                    root.setPosition(scenes::gridCell(x, z, level));
                    // Quarter turns only: 0, 90, 180 or 270 degrees.
                    root.setEulerAngles({0, 90.0f * float(rng() % 4), 0});
                    // The centre cell of the top level. As the 123rd piece built, with 28 volumes
                    // per piece, it fills entries 3416 to 3443 of volumes.
                    bool isCarried = level == 2 && x == 3 && z == 3;
                    if (isCarried) carried = &root;
                    // Takes the index before the push_back, so it is the slot the new volume is
                    // about to fill. Every volume has to go through here, or the indices kept for
                    // the carried block and the spheres would no longer match.
                    auto add = [&](Volume& v) {
                        if (isCarried) carriedVolumes.push_back(int(volumes.size()));
                        volumes.push_back(&v);
                        v.node().add<ReportCounter>();
                    };
                    Node& body = rt.createNode("body", &root);
                    // The carried body gets a different layer from the other 146, so a query's
                    // mask can tell it apart from the board.
                    body.setLayer(isCarried ? layers::kIgnoreRaycast : kLayerBloque);
                    auto& bb = body.add<BoxVolume>();
                    bb.size = {16, 7.8f, 16};
                    add(bb);
                    Node& map = rt.createNode("map", &root);
                    map.setLocalPosition({0, 4, 0});
                    auto& mb = map.add<BoxVolume>();
                    mb.size = {18, 0.4f, 18};
                    add(mb);
                    for (int i = 0; i < 6; ++i) {
                        Node& in = rt.createNode("inlet", &root);
                        in.setLocalPosition(inletPos[i]);
                        auto& ib = in.add<BoxVolume>();
                        ib.size = {3, 3, 3};
                        ib.isTrigger = true;
                        add(ib);
                    }
                    // The slot in volumes is noted before add() fills it. Hiding comes last, so a
                    // hidden sphere still has its volume, its counter and its index and can be
                    // shown later.
                    auto sphere = [&](Vec3 pos, float r) {
                        Node& s = rt.createNode("esfera", &root);
                        s.setLocalPosition(pos);
                        s.setLayer(kLayerObjeto);
                        auto& sv = s.add<SphereVolume>();
                        sv.radius = r;
                        sv.isTrigger = true;
                        sphereNodes.push_back(&s);
                        sphereVolume.push_back(int(volumes.size()));
                        add(sv);
                        if (rng() % 2) s.setActive(false);
                    };
                    // Four outlet spheres share each side. The jitter keeps their centres at most
                    // 0.6 apart on each axis, about 1.04 in all, which is less than two radii, so
                    // the shown ones at one side overlap each other.
                    for (int i = 0; i < 4; ++i)
                        for (int o = 0; o < 4; ++o)
                            sphere(outletPos[o] + Vec3{uni(-0.3f, 0.3f), uni(-0.3f, 0.3f), uni(-0.3f, 0.3f)},
                                   1);
                    for (int c = 0; c < 4; ++c) sphere(cascadePos[c], 0.8f);
                }

        // Read after the whole board is built, when the loop has met the centre cell and set
        // carried.
        Vec3 home = carried->position();
        for (int k = 0; k < kSteps; ++k) {
            StepChange ch;
            // The two sine rates differ, so the block wanders instead of following a straight
            // line. At k = 16 it is about 25 units along x and 22.5 along z from home, and 2 above
            // it. Going from step 63 back to 0 makes it jump about 24 units along z.
            ch.carried = home + Vec3{25 * std::sin(k * 0.1f), 2, 25 * std::sin(k * 0.07f)};
            // Shuffling all indices and keeping the first 250 gives distinct spheres. Drawing 250
            // numbers independently could pick a sphere twice, and the second flip would undo the
            // first.
            std::vector<int> all(sphereNodes.size());
            for (std::size_t i = 0; i < all.size(); ++i) all[i] = int(i);
            std::shuffle(all.begin(), all.end(), rng);
            ch.toggles.assign(all.begin(), all.begin() + kToggles);
            changes.push_back(std::move(ch));
        }
        const Vec3 probeOffsets[6] = {{-8, 0, 0}, {0, 0, 8}, {8, 0, 0},
                                      {0, 0, -8}, {0, 0, 0}, {20, -7.92f, 0}};
        for (int q = 0; q < kQueries; ++q) {
            const int i = int(rng() % 7), level = int(rng() % 3), j = int(rng() % 7);
            const Vec3 cell = scenes::gridCell(i, j, level);
            // Half the probes are small and look only at the sensor layer (mask 1 << 9 = 512); the
            // others have radius 1 and look at every layer.
            bool objeto = rng() % 2;
            probes.push_back({cell + probeOffsets[rng() % 6], objeto ? 0.4f : 1.0f,
                              objeto ? (1u << kLayerObjeto) : layers::kAll});
        }
        // From here the middle of the board is about 213 units away, well within kRayLength.
        Vec3 eye{0, 140, -160};
        for (int q = 0; q < kQueries; ++q) {
            Vec3 target{uni(-75, 75), uni(0, 28), uni(-75, 75)};
            // The direction has unit length so that kRayLength is a distance in world units.
            rays.push_back({{eye, (target - eye).normalized()}, layers::kDefaultRayMask});
        }
        for (int q = 0; q < kQueries; ++q) {
            float a = uni(0, 2 * kPi);
            // The rays start on a circle of radius 150, outside the area the targets are drawn
            // from.
            Vec3 from{150 * std::cos(a), uni(-5, 30), 150 * std::sin(a)};
            Vec3 to{uni(-75, 75), uni(-5, 30), uni(-75, 75)};
            raysAcross.push_back({{from, (to - from).normalized()}, 1u << kLayerObjeto});
        }
        // Takes in the overlaps of the starting layout, so that the first measured step deals with
        // changes and not with the whole board appearing at once.
        rt.collision().physicsStep(rt);
    }

    // Flips each sphere relative to its present state, so one pass of 64 steps does not restore
    // the board. After 128 steps every sphere has been flipped an even number of times and is back
    // where it began.
    void apply(int k) {
        const StepChange& ch = changes[k % kSteps];
        carried->setPosition(ch.carried);
        for (int i : ch.toggles) sphereNodes[i]->setActive(!sphereNodes[i]->activeSelf());
    }
};

// Shared by the probe and ray benchmarks, which leave its volumes alone. It is built on the first
// call, before the timed loop. The step benchmarks change their board and therefore build their
// own.
Board& board() {
    static Board b;
    return b;
}

// ---- the collision world ----

void BM_Step_World(benchmark::State& state) {
    // The library may call this function several times with growing iteration counts; a new board
    // makes each call start from the same state.
    Board b;
    int k = 0;
    long reports = 0;
    for (auto _ : state) {
        b.apply(k++);
        // The set-up step in Board's constructor and any earlier benchmark also counted into these
        // statics.
        ReportCounter::starts = ReportCounter::ends = 0;
        b.rt.collision().physicsStep(b.rt);
        reports += ReportCounter::starts + ReportCounter::ends;
    }
    reports /= 2;  // each report is heard on both nodes
    // std::max keeps the division defined if the loop body never ran.
    state.counters["reports/step"] = benchmark::Counter(double(reports) / double(std::max(1, k)));
}

void BM_Probes_World(benchmark::State& state) {
    Board& b = board();
    const CollisionWorld& w = b.rt.collision();
    for (auto _ : state) {
        std::size_t found = 0;
        // Includes the cost of building and returning a result collection for each probe, which
        // the check variant below does not ask for.
        for (const Probe& p : b.probes) found += w.overlapSphere(p.center, p.radius, p.mask).size();
        benchmark::DoNotOptimize(found);
    }
}

void BM_ProbeChecks_World(benchmark::State& state) {
    Board& b = board();
    const CollisionWorld& w = b.rt.collision();
    for (auto _ : state) {
        int found = 0;
        // Adds the result of the check itself, with no collection of volumes to size.
        for (const Probe& p : b.probes) found += w.checkSphere(p.center, p.radius, p.mask);
        benchmark::DoNotOptimize(found);
    }
}

// Probes with a node moved before each one (a marker, as block dragging moves its probe marker
// between probes): every probe then has to look for moved volumes first.
void BM_ProbesAfterMoves_World(benchmark::State& state) {
    Board& b = board();
    const CollisionWorld& w = b.rt.collision();
    // Static, so repeated calls of this function reuse one node instead of adding another to the
    // shared board. It carries no volume, so moving it cannot change what a probe finds.
    static Node& marker = b.rt.createNode("marker");
    for (auto _ : state) {
        std::size_t found = 0;
        for (const Probe& p : b.probes) {
            marker.setPosition(p.center);
            found += w.overlapSphere(p.center, p.radius, p.mask).size();
        }
        benchmark::DoNotOptimize(found);
    }
}

void BM_Rays_World(benchmark::State& state) {
    Board& b = board();
    const CollisionWorld& w = b.rt.collision();
    for (auto _ : state) {
        int hits = 0;
        // The benchmark argument picks the ray set: 0 for the camera rays, anything else for the
        // rays across the board.
        for (const RayQuery& r : state.range(0) ? b.raysAcross : b.rays)
            hits += w.raycast(r.ray, kRayLength, r.mask).has_value();
        benchmark::DoNotOptimize(hits);
    }
}

// ---- brute force: every pair, every volume (shapes computed once per step or batch) ----

struct Brute {
    // vols and sh are parallel: sh[i] is the world shape of vols[i] as it was at the last refresh,
    // and goes stale once a node moves or is hidden.
    std::vector<Volume*> vols;
    std::vector<shapes::WorldShape> sh;
    std::vector<std::pair<Volume*, Volume*>> pairs, last;

    // Rebuilds both lists from all nodes and keeps only live volumes. Nothing is cached between
    // calls, so callers pay for it inside their timed loop.
    void refresh(const Runtime& rt) {
        vols.clear();
        sh.clear();
        for (const auto& n : rt.nodes())
            for (const auto& c : n->components())
                if (auto* v = dynamic_cast<Volume*>(c.get()); v && v->isLive()) {
                    vols.push_back(v);
                    sh.push_back(shapes::worldShapeOf(*v));
                }
    }
    // The number of start and end reports of one step.
    long step(const Runtime& rt) {
        refresh(rt);
        pairs.clear();
        // Starting j at i + 1 visits each unordered pair once. With about half the spheres hidden
        // some 2,646 volumes are live, which makes roughly 3.5 million pairs a step.
        for (std::size_t i = 0; i < vols.size(); ++i)
            for (std::size_t j = i + 1; j < vols.size(); ++j) {
                // The two cheap rules come before the shape test: at least one side must be a
                // trigger, and volumes on the same node never pair.
                if (!vols[i]->isTrigger && !vols[j]->isTrigger) continue;
                if (&vols[i]->node() == &vols[j]->node()) continue;
                if (shapes::overlaps(sh[i], sh[j])) pairs.emplace_back(vols[i], vols[j]);
            }
        // std::set_difference needs both ranges sorted. It also relies on a pair being stored the
        // same way round in every step, which follows from refresh walking the nodes in the same
        // order.
        std::sort(pairs.begin(), pairs.end());
        std::vector<std::pair<Volume*, Volume*>> started, stopped;
        // With last = {A, B} and pairs = {B, C}, started becomes {C} and stopped becomes {A}; B
        // goes on touching and is not reported.
        std::set_difference(pairs.begin(), pairs.end(), last.begin(), last.end(),
                            std::back_inserter(started));
        std::set_difference(last.begin(), last.end(), pairs.begin(), pairs.end(),
                            std::back_inserter(stopped));
        // No end report for a pair whose volume went dark.
        std::vector<Volume*> live = vols;
        // Sorted by pointer for the binary searches below. It is a copy because the order of vols
        // has to stay matched to sh.
        std::sort(live.begin(), live.end());
        long ends = std::count_if(stopped.begin(), stopped.end(), [&](const auto& p) {
            return std::binary_search(live.begin(), live.end(), p.first) &&
                   std::binary_search(live.begin(), live.end(), p.second);
        });
        // This step's pairs become the reference for the next one; the old vector is cleared at
        // the start of the next step and its storage reused.
        last.swap(pairs);
        // Each pair counts once here, which is why BM_Step_World halves its own total before
        // showing it.
        return long(started.size()) + ends;
    }
};

void BM_Step_BruteForce(benchmark::State& state) {
    Board b;
    Brute brute;
    // Fills last with the starting overlaps; otherwise the first measured step would report every
    // one of them as new.
    brute.step(b.rt);
    int k = 0;
    long reports = 0;
    for (auto _ : state) {
        b.apply(k++);
        reports += brute.step(b.rt);
    }
    state.counters["reports/step"] = benchmark::Counter(double(reports) / double(std::max(1, k)));
}

void BM_Probes_BruteForce(benchmark::State& state) {
    Board& b = board();
    Brute brute;
    for (auto _ : state) {
        // Once per batch, so the cost of computing the shapes is spread over 1,000 probes.
        brute.refresh(b.rt);
        std::size_t found = 0;
        std::vector<Volume*> hits;
        for (const Probe& p : b.probes) {
            hits.clear();
            // The layer bit is tested before the shape. With mask 512, a volume on layer 9 gives
            // 512 >> 9 = 1 and passes, while layer 8 gives 2, whose lowest bit is 0.
            for (std::size_t i = 0; i < brute.vols.size(); ++i)
                if (((p.mask >> brute.vols[i]->node().layer()) & 1u) &&
                    shapes::overlapsSphere(brute.sh[i], p.center, p.radius))
                    hits.push_back(brute.vols[i]);
            found += hits.size();
        }
        benchmark::DoNotOptimize(found);
    }
}

void BM_Rays_BruteForce(benchmark::State& state) {
    Board& b = board();
    Brute brute;
    for (auto _ : state) {
        brute.refresh(b.rt);
        int hits = 0;
        for (const RayQuery& r : state.range(0) ? b.raysAcross : b.rays) {
            // Starts at the full ray length and shrinks with each nearer hit, so later volumes are
            // tested against a shorter reach.
            float best = kRayLength;
            int bestIndex = -1;
            for (std::size_t i = 0; i < brute.vols.size(); ++i) {
                if (!((r.mask >> brute.vols[i]->node().layer()) & 1u)) continue;
                float t;
                Vec3 n;
                // t is read only after rayEnter has returned true. The bestIndex test lets a first
                // hit at exactly the ray length count; after that only a strictly nearer hit
                // replaces the best.
                if (shapes::rayEnter(brute.sh[i], r.ray.origin, r.ray.direction, best, t, n) &&
                    (bestIndex < 0 || t < best)) {
                    best = t;
                    bestIndex = int(i);
                }
            }
            hits += bestIndex >= 0;
        }
        benchmark::DoNotOptimize(hits);
    }
}

BENCHMARK(BM_Step_World)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Step_BruteForce)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Probes_World)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProbeChecks_World)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProbesAfterMoves_World)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Probes_BruteForce)->Unit(benchmark::kMicrosecond);
// Argument 0: camera rays; 1: rays across the board against the sensor layer.
BENCHMARK(BM_Rays_World)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
// Takes the same arguments as BM_Rays_World so that the results pair up.
BENCHMARK(BM_Rays_BruteForce)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// ---- Bullet ----
#ifdef ACEQUIA_WITH_BULLET

btVector3 bt(Vec3 v) {
    return {v.x, v.y, v.z};
}

// Pairs need a trigger and two different nodes, as in the collision world.
struct TriggerPairFilter : btOverlapFilterCallback {
    // Reads what BulletBoard stores on each object: the no-contact-response flag marks a trigger
    // and user index 2 holds the node id. While this callback is installed, Bullet uses it for
    // pairs instead of comparing groups and masks.
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        auto* a = static_cast<btCollisionObject*>(p0->m_clientObject);
        auto* b = static_cast<btCollisionObject*>(p1->m_clientObject);
        bool ta = a->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE;
        bool tb = b->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE;
        return (ta || tb) && a->getUserIndex2() != b->getUserIndex2();
    }
};

// The same shapes in a btCollisionWorld. Objects that do not change this step sleep, so Bullet
// only updates and tests what moved (its best case); triggers are ghost objects.
struct BulletBoard {
    // The order of these members matters: the dispatcher is built from config, and the world from
    // the dispatcher and the broadphase, so they are created in this order and destroyed in
    // reverse.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &config};
    btGhostPairCallback ghostCallback;
    TriggerPairFilter filter;
    // Collision objects keep only a raw pointer to their shape, so the shapes are owned here.
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    std::vector<int> groups;
    // Stands in for the live state of each volume. This class never changes the Board it copies,
    // so shown and hidden are tracked here.
    std::vector<bool> inWorld;
    std::vector<Vec3> carriedOffset;
    std::vector<btCollisionObject*> woken;
    // Each entry packs two object indices into 64 bits, the smaller in the upper half.
    std::vector<std::uint64_t> pairs, last;
    Board& b;

    explicit BulletBoard(Board& board) : b(board) {
        // Installed before any object is added, so that the pair rule applies from the first one.
        broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
        broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostCallback);
        // Bullet then refreshes bounding boxes only for active objects, so anything that moves has
        // to be woken first.
        world.setForceUpdateAllAabbs(false);
        Vec3 root = b.carried->position();
        for (std::size_t i = 0; i < b.volumes.size(); ++i) {
            Volume* v = b.volumes[i];
            shapes::WorldShape s = shapes::worldShapeOf(*v);
            std::unique_ptr<btCollisionShape> shape;
            if (s.sphere)
                shape = std::make_unique<btSphereShape>(s.radius);
            else
                shape = std::make_unique<btBoxShape>(bt(s.half));
            std::unique_ptr<btCollisionObject> obj;
            if (v->isTrigger) {
                obj = std::make_unique<btGhostObject>();
                obj->setCollisionFlags(obj->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
            } else {
                obj = std::make_unique<btCollisionObject>();
            }
            // btMatrix3x3 takes its values row by row, so this order makes the shape's three axes
            // the columns of the matrix.
            btMatrix3x3 basis(s.axis[0].x, s.axis[1].x, s.axis[2].x, s.axis[0].y, s.axis[1].y, s.axis[2].y,
                              s.axis[0].z, s.axis[1].z, s.axis[2].z);
            obj->setWorldTransform(btTransform(basis, bt(s.center)));
            obj->setCollisionShape(shape.get());
            // Equals the position in objects and in Board::volumes; pairs and probe hits are
            // identified by it.
            obj->setUserIndex(int(i));
            obj->setUserIndex2(int(v->node().id()));
            // One bit per layer, for example 512 for layer 9. Probes and rays match it against
            // their masks.
            groups.push_back(1 << v->node().layer());
            bool live = v->isLive();
            inWorld.push_back(live);
            // A hidden volume stays out of the world but keeps its slot in every list, so the
            // indices still line up and apply can add it later.
            if (live) world.addCollisionObject(obj.get(), groups.back(), -1);
            obj->forceActivationState(ISLAND_SLEEPING);
            shapes.push_back(std::move(shape));
            objects.push_back(std::move(obj));
        }
        // Centres relative to the block's root. The carried block moves without turning, so a
        // centre is always the new root position plus this offset.
        for (int i : b.carriedVolumes)
            carriedOffset.push_back(shapes::worldShapeOf(*b.volumes[i]).center - root);
        // Bullet skips pairs in which both objects sleep, so all are awake for this first
        // detection. collectPairs then stores the starting overlaps in last, and its count is
        // dropped.
        for (auto& o : objects) o->forceActivationState(ACTIVE_TAG);
        world.performDiscreteCollisionDetection();
        collectPairs();
        for (auto& o : objects) o->forceActivationState(ISLAND_SLEEPING);
    }

    ~BulletBoard() {
        // objects is declared after world and so destroyed before it; taking them out here leaves
        // the world no pointers to destroyed objects.
        for (std::size_t i = 0; i < objects.size(); ++i)
            if (inWorld[i]) world.removeCollisionObject(objects[i].get());
    }

    void wake(btCollisionObject* o) {
        o->forceActivationState(ACTIVE_TAG);
        woken.push_back(o);
    }

    // Repeats Board::apply on the Bullet objects, reading only the schedule from the Board.
    void apply(int k) {
        const StepChange& ch = b.changes[k % kSteps];
        for (std::size_t j = 0; j < b.carriedVolumes.size(); ++j) {
            btCollisionObject* o = objects[b.carriedVolumes[j]].get();
            btTransform t = o->getWorldTransform();
            // Only the origin changes and the rotation stays. Hidden spheres of the block are
            // moved as well, so they are in the right place when shown again.
            t.setOrigin(bt(ch.carried + carriedOffset[j]));
            o->setWorldTransform(t);
            wake(o);
        }
        for (int s : ch.toggles) {
            int i = b.sphereVolume[s];
            btCollisionObject* o = objects[i].get();
            // Removal also drops the object's pairs. A shown object has to be woken, or it would
            // not be tested against the sleeping objects around it.
            if (inWorld[i]) {
                world.removeCollisionObject(o);
            } else {
                world.addCollisionObject(o, groups[i], -1);
                wake(o);
            }
            inWorld[i] = !inWorld[i];
        }
    }

    // Sleeping pairs keep the contact points from their last test, so overlaps that did not change
    // are still found here and not reported as ended.
    long collectPairs() {
        pairs.clear();
        int n = dispatcher.getNumManifolds();
        for (int i = 0; i < n; ++i) {
            btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            bool touching = false;
            // A manifold can exist with no contact points, or with points that are still apart;
            // only a distance of zero or less counts as touching.
            for (int c = 0; c < m->getNumContacts() && !touching; ++c)
                touching = m->getContactPoint(c).getDistance() <= 0;
            if (!touching) continue;
            auto x = std::uint64_t(m->getBody0()->getUserIndex()),
                 y = std::uint64_t(m->getBody1()->getUserIndex());
            // Ordering the two indices gives a pair the same key whichever body comes first: 3 and
            // 17 always give 3 * 2^32 + 17 = 12884901905.
            pairs.push_back(std::min(x, y) << 32 | std::max(x, y));
        }
        std::sort(pairs.begin(), pairs.end());
        std::vector<std::uint64_t> started, stopped;
        std::set_difference(pairs.begin(), pairs.end(), last.begin(), last.end(),
                            std::back_inserter(started));
        std::set_difference(last.begin(), last.end(), pairs.begin(), pairs.end(),
                            std::back_inserter(stopped));
        // No end report for a pair whose object left the world.
        long ends = std::count_if(stopped.begin(), stopped.end(), [&](std::uint64_t p) {
            return inWorld[p >> 32] && inWorld[p & 0xffffffffu];
        });
        last.swap(pairs);
        return long(started.size()) + ends;
    }

    long step(int k) {
        apply(k);
        world.performDiscreteCollisionDetection();
        long reports = collectPairs();
        // Objects go back to sleep only after detection has run, since the changes of this step
        // would otherwise be skipped.
        for (btCollisionObject* o : woken) o->forceActivationState(ISLAND_SLEEPING);
        woken.clear();
        return reports;
    }
};

void BM_Step_Bullet(benchmark::State& state) {
    Board b;
    // Keeps a reference to b, so it is declared after it and destroyed first.
    BulletBoard bullet(b);
    int k = 0;
    long reports = 0;
    for (auto _ : state) reports += bullet.step(k++);
    state.counters["reports/step"] = benchmark::Counter(double(reports) / double(std::max(1, k)));
}

struct ProbeCollector : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* probe = nullptr;
    std::vector<int> hits;
    // Called for each contact point, so one volume can be recorded several times. The probe may be
    // on either side, hence the comparison with probe.
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        if (cp.getDistance() <= 0) {
            const btCollisionObject* other =
                w0->getCollisionObject() == probe ? w1->getCollisionObject() : w0->getCollisionObject();
            hits.push_back(other->getUserIndex());
        }
        return 0;
    }
};

void BM_Probes_Bullet(benchmark::State& state) {
    Board& b = board();
    // Static like the board it refers to, so repeated calls do not build thousands of Bullet
    // objects again.
    static BulletBoard bullet(b);
    btSphereShape shape(1);
    btCollisionObject probe;
    probe.setCollisionShape(&shape);
    ProbeCollector cb;
    cb.probe = &probe;
    for (auto _ : state) {
        std::size_t found = 0;
        for (const Probe& p : b.probes) {
            // One shape and one object serve all probes; only the radius and the position change
            // between tests.
            shape.setUnscaledRadius(p.radius);
            probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), bt(p.center)));
            cb.hits.clear();
            // The group has every bit set so that no object turns the probe away; the probe's own
            // mask then decides which layers count.
            cb.m_collisionFilterGroup = -1;
            cb.m_collisionFilterMask = int(p.mask);
            bullet.world.contactTest(&probe, cb);
            // One entry per volume, in a stable order, as the collision world returns them.
            std::sort(cb.hits.begin(), cb.hits.end());
            // Sorting puts repeated indices side by side, and std::unique then leaves one entry
            // per volume: {4, 4, 9} counts as 2.
            found += std::unique(cb.hits.begin(), cb.hits.end()) - cb.hits.begin();
        }
        benchmark::DoNotOptimize(found);
    }
}

void BM_Rays_Bullet(benchmark::State& state) {
    Board& b = board();
    static BulletBoard bullet(b);
    for (auto _ : state) {
        int hits = 0;
        for (const RayQuery& r : state.range(0) ? b.raysAcross : b.rays) {
            // Bullet casts between two points, so the ray is cut at kRayLength, the same reach as
            // in the other two versions.
            btVector3 from = bt(r.ray.origin), to = bt(r.ray.at(kRayLength));
            btCollisionWorld::ClosestRayResultCallback cb(from, to);
            cb.m_collisionFilterGroup = -1;
            cb.m_collisionFilterMask = int(r.mask);
            bullet.world.rayTest(from, to, cb);
            hits += cb.hasHit();
        }
        benchmark::DoNotOptimize(hits);
    }
}

BENCHMARK(BM_Step_Bullet)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Probes_Bullet)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Rays_Bullet)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

#endif

}  // namespace

BENCHMARK_MAIN();
