/*
 * Answers ray, sphere and pair queries by walking the scene's nodes instead of keeping an index.
 * liveVolumes gathers the candidates in stable order, and the shapes functions decide the
 * geometry, so results come out ordered without sorting. The only state kept between calls is
 * last_, the pair list that step compares with the current one and then replaces; the queries
 * never touch it.
 */
#include "platform/collision_reference.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "platform/collision_shapes.h"

namespace platform {

std::vector<Volume*> CollisionReference::liveVolumes() const {
    std::vector<Volume*> out;
    for (const auto& n : rt_.nodes())
        for (const auto& c : n->components())
            if (auto* v = dynamic_cast<Volume*>(c.get()); v && v->isLive()) out.push_back(v);
    return out;
}

std::optional<RayHit> CollisionReference::raycast(const Ray& ray, float maxDistance,
                                                  std::uint32_t mask) const {
    float len = ray.direction.length();
    // The comparisons are negated so that a NaN length or maxDistance fails too, while an infinite
    // maxDistance passes.
    if (!(len > 0) || !std::isfinite(len) || !(maxDistance >= 0)) return std::nullopt;
    Vec3 d = ray.direction / len;
    std::optional<RayHit> best;
    for (Volume* v : liveVolumes()) {
        if (!((mask >> v->node().layer()) & 1u)) continue;
        float t;
        Vec3 n;
        // The best distance so far becomes the new limit. rayEnter accepts a hit exactly at its
        // limit, hence the separate tie check below.
        if (!shapes::rayEnter(shapes::worldShapeOf(*v), ray.origin, d, best ? best->distance : maxDistance, t,
                              n))
            continue;
        if (best && !(t < best->distance)) continue;  // equal distance: the earlier volume stays
        best = RayHit{v, &v->node(), ray.origin + d * t, n, t};
    }
    return best;
}

std::vector<Volume*> CollisionReference::overlapSphere(Vec3 center, float radius, std::uint32_t mask) const {
    std::vector<Volume*> out;
    if (!(radius >= 0) || !std::isfinite(radius)) return out;
    for (Volume* v : liveVolumes())
        if (((mask >> v->node().layer()) & 1u) &&
            shapes::overlapsSphere(shapes::worldShapeOf(*v), center, radius))
            out.push_back(v);
    return out;
}

bool CollisionReference::checkSphere(Vec3 center, float radius, std::uint32_t mask) const {
    return !overlapSphere(center, radius, mask).empty();
}

std::vector<CollisionReference::Pair> CollisionReference::overlappingPairs() const {
    std::vector<Volume*> vols = liveVolumes();
    std::vector<shapes::WorldShape> sh;
    sh.reserve(vols.size());
    for (Volume* v : vols) sh.push_back(shapes::worldShapeOf(*v));
    std::vector<Pair> out;
    // Starting j after i yields each pair once, with the earlier volume first; sh[i] is the shape
    // of vols[i].
    for (std::size_t i = 0; i < vols.size(); ++i)
        for (std::size_t j = i + 1; j < vols.size(); ++j) {
            if (&vols[i]->node() == &vols[j]->node()) continue;
            if (!vols[i]->isTrigger && !vols[j]->isTrigger) continue;
            if (shapes::overlaps(sh[i], sh[j])) out.emplace_back(vols[i], vols[j]);
        }
    return out;
}

CollisionReference::Changes CollisionReference::step() {
    std::vector<Pair> now = overlappingPairs();
    std::vector<Volume*> live = liveVolumes();
    std::unordered_set<Volume*> liveSet(live.begin(), live.end());
    // Addresses serve only as look-up keys. The reports are built by walking now and last_, so
    // they keep stable order.
    auto key = [](const Pair& p) { return std::pair<const void*, const void*>(p.first, p.second); };
    std::vector<std::pair<const void*, const void*>> a, b;
    for (auto& p : last_) a.push_back(key(p));
    for (auto& p : now) b.push_back(key(p));
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    Changes ch;
    for (auto& p : now)
        if (!std::binary_search(a.begin(), a.end(), key(p))) ch.started.push_back(p);
    // With B hidden since the last call, pair (A, B) is missing from now, but liveSet lacks B, so
    // no end is reported.
    for (auto& p : last_)
        if (!std::binary_search(b.begin(), b.end(), key(p)) && liveSet.count(p.first) &&
            liveSet.count(p.second))
            ch.ended.push_back(p);
    last_ = std::move(now);
    return ch;
}

}  // namespace platform
