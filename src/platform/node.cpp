/*
 * Keeps the layer table, the liveness of components and the node tree with its cached world
 * transforms. Transform setters store local values and mark the subtree dirty; the next world read
 * recomputes the dirty ancestors first and then the node. Liveness is not lazy: a changed flag or
 * parent is pushed down the subtree at once, and components are told on the way.
 */
#include "platform/node.h"

#include <array>
#include <string>

#include "platform/behaviour.h"
#include "platform/log.h"
#include "platform/runtime.h"

namespace platform {

// ---- layers ----
namespace layers {
namespace {
std::array<std::string, 32>& table() {
    static std::array<std::string, 32> t = [] {
        std::array<std::string, 32> a{};
        a[0] = "Default";
        a[1] = "TransparentFX";
        a[2] = "Ignore Raycast";
        a[4] = "Water";
        a[5] = "UI";
        return a;
    }();
    return t;
}
}  // namespace

int byName(std::string_view name) {
    auto& t = table();
    // Empty slots are skipped, so an empty name gives -1 and not the first free index, 3.
    for (int i = 0; i < 32; ++i)
        if (!t[i].empty() && t[i] == name) return i;
    return -1;
}

bool define(int index, std::string_view name) {
    if (index < 0 || index > 31 || name.empty()) return false;
    auto& t = table();
    // Repeating a registration succeeds, but a taken slot is not renamed: define(4, "Water") is
    // true, define(4, "Lava") is false.
    if (!t[index].empty()) return t[index] == name;
    int existing = byName(name);
    // A name may sit at one index only, as byName would stop at the lower one: define(9, "Water")
    // fails.
    if (existing >= 0 && existing != index) return false;
    t[index] = std::string(name);
    return true;
}

std::string_view nameOf(int index) {
    if (index < 0 || index > 31) return {};
    return table()[index];
}

std::uint32_t mask(std::initializer_list<std::string_view> names) {
    std::uint32_t m = 0;
    for (auto n : names) {
        int i = byName(n);
        // "Water" and "UI" give bits 4 and 5, a mask of 48. The unsigned 1u keeps the shift to bit
        // 31 well defined.
        if (i >= 0) m |= 1u << i;
    }
    return m;
}
}  // namespace layers

// ---- components ----
Runtime& Component::runtime() const { return node_->runtime(); }

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // This also runs when the node itself is not live, so an override has to ask isLive() for the
    // combined state.
    liveChanged();
}

bool Component::isLive() const { return enabled_ && node_ && node_->isLive(); }

// ---- nodes ----
namespace {
std::uint64_t g_transformEpoch = 0;
}

std::uint64_t sceneTransformEpoch() { return g_transformEpoch; }

Node::Node(Runtime& rt, std::uint64_t id, std::string name) : runtime_(&rt), id_(id), name_(std::move(name)) {}

Node::~Node() = default;

void Node::setTag(std::string tag) {
    if (tag == tag_) return;
    // The old tag is saved first, since the runtime is told after the node already carries the new
    // one.
    std::string old = std::move(tag_);
    tag_ = std::move(tag);
    runtime_->tagChanged(*this, old);
}

void Node::setLayer(int layer) {
    if (layer < 0 || layer > 31) {
        log::write("Layer " + std::to_string(layer) + " is out of range; node " + name_ + " keeps layer " +
                   std::to_string(layer_) + ".");
        return;
    }
    if (layer == layer_) return;
    layer_ = layer;
    // A new layer counts as a transform change so that caches comparing versions notice it; the
    // world matrix does not depend on the layer and stays valid.
    ++transformVersion_;
    if (transformWatched_) ++g_transformEpoch;
}

void Node::setActive(bool on) {
    if (activeSelf_ == on) return;
    activeSelf_ = on;
    updateLive(true);
}

void Node::updateLive(bool notify) {
    // The parent's live_ already sums up all its ancestors, so one level is enough, provided
    // parents are updated before their children.
    bool now = activeSelf_ && !deleted_ && (!parent_ || parent_->live_);
    if (now == live_) return;
    live_ = now;
    // The loop goes by index because a handler may add a component, which can reallocate
    // components_ and would invalidate an iterator.
    if (notify) {
        // Components of this node first, then the children, depth first.
        for (std::size_t i = 0; i < components_.size(); ++i) components_[i]->liveChanged();
    }
    // A handler above may have changed the children; iterate over a copy.
    std::vector<Node*> kids = children_;
    // A child that a handler moved to another parent is skipped; setParent has already updated it
    // there.
    for (Node* ch : kids)
        if (ch->parent_ == this) ch->updateLive(notify);
}

int Node::siblingIndex() const {
    if (!parent_) return 0;
    const auto& s = parent_->children_;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (s[i] == this) return static_cast<int>(i);
    return 0;
}

void Node::setParent(Node* parent, bool keepWorld) {
    if (parent == parent_) return;
    // The walk starts at the new parent itself, so a node is also refused as its own parent.
    for (Node* p = parent; p; p = p->parent_)
        if (p == this) {
            log::write("Node " + name_ + " cannot become a child of its own descendant.");
            return;
        }
    // World values have to be read before the link changes, because they are computed through the
    // old parent.
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();
    if (parent_) {
        auto& s = parent_->children_;
        std::erase(s, this);
    }
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    if (keepWorld) {
        if (parent_) {
            localPosition_ = parent_->inverseTransformPoint(wp);
            localRotation_ = (parent_->rotation().inverse() * wr).normalized();
            Vec3 ps = parent_->lossyScale();
            // An axis on which the parent's scale is zero gets local scale 0 instead of a division
            // by zero. Otherwise world scale 6 under parent scale 2 gives 3.
            auto div = [](float a, float b) { return std::fabs(b) > 1e-12f ? a / b : 0.0f; };
            localScale_ = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
        } else {
            localPosition_ = wp;
            localRotation_ = wr;
            localScale_ = ws;
        }
    }
    // Needed without keepWorld too, since the same local values under another parent give another
    // world placement.
    markWorldDirty();
    updateLive(true);
}

Node* Node::child(std::string_view name) const {
    for (Node* c : children_)
        if (c->name_ == name) return c;
    return nullptr;
}

Node* Node::find(std::string_view path) const {
    const Node* n = this;
    // An empty path gives this node itself, and a missing name ends the walk with nullptr. For
    // "a/b" the first turn moves to child a and leaves "b".
    while (!path.empty() && n) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        n = n->child(part);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Node*>(n);
}

Node* Node::findDeep(std::string_view name) const {
    for (Node* c : children_) {
        // Each child's whole subtree is searched before its next sibling, so a deep match under
        // the first child wins over a second child of that name.
        if (c->name_ == name) return c;
        if (Node* d = c->findDeep(name)) return d;
    }
    return nullptr;
}

void Node::markWorldDirty() {
    // Every node whose world transform changes is reached here (the walk below stops only at
    // nodes already dirty, whose descendants are dirty too and were counted when they became so).
    if (transformWatched_) ++g_transformEpoch;
    // A dirty node's descendants are dirty too, so an already dirty node stops the walk.
    if (worldDirty_) {
        ++transformVersion_;
        return;
    }
    worldDirty_ = true;
    ++transformVersion_;
    for (Node* c : children_) c->markWorldDirty();
}

void Node::computeWorld() const {
    if (!worldDirty_) return;
    Mat4 local = Mat4::trs(localPosition_, localRotation_, localScale_);
    if (parent_) {
        // These parent calls recompute the parent when it is dirty, so no clean node is left below
        // a dirty one. markWorldDirty relies on that to stop early.
        world_ = parent_->localToWorld() * local;
        worldRotation_ = (parent_->rotation() * localRotation_).normalized();
    } else {
        world_ = local;
        worldRotation_ = localRotation_;
    }
    worldDirty_ = false;
}

void Node::setLocalPosition(Vec3 p) {
    localPosition_ = p;
    markWorldDirty();
}

void Node::setLocalRotation(Quat q) {
    // rotate() assumes unit length. A zero quaternion becomes the identity here.
    localRotation_ = q.normalized();
    markWorldDirty();
}

void Node::setLocalScale(Vec3 s) {
    localScale_ = s;
    markWorldDirty();
}

Vec3 Node::position() const {
    const Mat4& m = localToWorld();
    return {m.m[12], m.m[13], m.m[14]};
}

void Node::setPosition(Vec3 p) {
    localPosition_ = parent_ ? parent_->inverseTransformPoint(p) : p;
    markWorldDirty();
}

Quat Node::rotation() const {
    computeWorld();
    return worldRotation_;
}

void Node::setRotation(Quat q) {
    q = q.normalized();
    // World is parent * local, so local is inverse(parent) * world; the order matters because
    // quaternion products do not commute.
    localRotation_ = parent_ ? (parent_->rotation().inverse() * q).normalized() : q;
    markWorldDirty();
}

Vec3 Node::lossyScale() const {
    Vec3 s = localScale_;
    for (Node* p = parent_; p; p = p->parent_) s = scale(s, p->localScale_);
    return s;
}

const Mat4& Node::localToWorld() const {
    computeWorld();
    return world_;
}

Vec3 Node::inverseTransformPoint(Vec3 world) const { return localToWorld().inverse().transformPoint(world); }

void Node::rotateAround(Vec3 point, Vec3 axis, float degrees) {
    Quat q = Quat::axisAngle(axis, degrees);
    // The offset from the point is turned, then added back. With the point at the origin, 90
    // degrees about y takes (1, 0, 0) to (0, 0, -1).
    Vec3 p = point + q.rotate(position() - point);
    Quat r = q * rotation();
    setPosition(p);
    setRotation(r);
}

void Node::attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    // The back pointer is set before the calls below, which may use node() or runtime(). The final
    // liveChanged() gives the component its starting state, even on a hidden node.
    raw->node_ = this;
    components_.push_back(std::move(c));
    runtime_->registerComponent(*raw);
    raw->attached();
    raw->liveChanged();
}

std::weak_ptr<void> Node::lifeToken() const {
    // The node holds the only strong reference, so deleting the node expires every token; the
    // int's value is not used.
    if (!life_) life_ = std::make_shared<int>(0);
    return life_;
}

}  // namespace platform
