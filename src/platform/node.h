// Scene-graph nodes: name, tag, layer, active flags, parent and children, transforms, and the
// components (behaviours, volumes, renderers, widgets) attached to them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/math.h"

namespace platform {

class Runtime;
class Node;
class Behaviour;

// Something attached to a node. Components are owned by their node.
class Component {
public:
    virtual ~Component() = default;
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    Node& node() const { return *node_; }
    Runtime& runtime() const;
    // A component can be switched off on its own; a switched-off behaviour gets no calls.
    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    // Enabled and on a live node.
    bool isLive() const;

    virtual Behaviour* asBehaviour() { return nullptr; }

protected:
    // Called once, right after the component has been added to its node.
    virtual void attached() {}
    // Called after the enabled flag or the node's liveness may have changed.
    virtual void liveChanged() {}

private:
    friend class Node;
    friend class Runtime;
    Node* node_ = nullptr;
    bool enabled_ = true;
};

// Layer indices 0..31; 0 is the default layer and layer 2 is skipped by default ray queries.
namespace layers {
constexpr int kDefault = 0;
constexpr int kIgnoreRaycast = 2;
constexpr std::uint32_t kAll = 0xffffffffu;
constexpr std::uint32_t kDefaultRayMask = kAll & ~(1u << kIgnoreRaycast);
// The layer registered under `name`, or -1. The game's layers are registered at start-up.
int byName(std::string_view name);
// Registers `name` at `index` (0..31); returns false when the index is taken by another name.
bool define(int index, std::string_view name);
std::string_view nameOf(int index);
// Mask with the bits of every named layer; unknown names are ignored.
std::uint32_t mask(std::initializer_list<std::string_view> names);
}  // namespace layers

// Grows whenever the world transform or layer of a watched node changes (lets caches such as the
// collision world skip looking for moved nodes when none of theirs moved).
std::uint64_t sceneTransformEpoch();

class Node {
public:
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    Runtime& runtime() const { return *runtime_; }
    // Creation order; unique within a runtime. Look-ups return nodes in this order.
    std::uint64_t id() const { return id_; }

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag);
    bool compareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void setLayer(int layer);

    // The own flag, kept even while a parent is hidden.
    bool activeSelf() const { return activeSelf_; }
    // Own flag set on this node and every ancestor. A removed node stays live until the end of
    // the frame in which it was removed.
    bool isLive() const { return live_; }
    void setActive(bool on);
    // Removal requested; the node goes away at the end of the frame.
    bool removalPending() const { return removalPending_; }
    // A token that expires when this node is deleted (made on the first request; see NodeRef in
    // platform/node_handle.h).
    std::weak_ptr<void> lifeToken() const;

    Node* parent() const { return parent_; }
    const std::vector<Node*>& children() const { return children_; }
    // Makes this node a child of `parent` (nullptr: a root), appended last. With keepWorld the
    // world placement stays as it was; otherwise the local values stay.
    void setParent(Node* parent, bool keepWorld = true);
    // Index among the parent's children.
    int siblingIndex() const;

    // Direct child by name (first match), or nullptr.
    Node* child(std::string_view name) const;
    // Descendant by a '/'-separated path of child names ("a/b").
    Node* find(std::string_view path) const;
    // First descendant (depth first, not this node) with the name.
    Node* findDeep(std::string_view name) const;

    // Local transform.
    Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vec3 p);
    Quat localRotation() const { return localRotation_; }
    void setLocalRotation(Quat q);
    Vec3 localEulerAngles() const { return localRotation_.toEuler(); }
    void setLocalEulerAngles(Vec3 deg) { setLocalRotation(Quat::euler(deg)); }
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s);

    // World transform.
    Vec3 position() const;
    void setPosition(Vec3 p);
    Quat rotation() const;
    void setRotation(Quat q);
    Vec3 eulerAngles() const { return rotation().toEuler(); }
    void setEulerAngles(Vec3 deg) { setRotation(Quat::euler(deg)); }
    // Product of the scales up the chain (exact without skew).
    Vec3 lossyScale() const;
    const Mat4& localToWorld() const;
    Vec3 transformPoint(Vec3 local) const { return localToWorld().transformPoint(local); }
    Vec3 inverseTransformPoint(Vec3 world) const;
    Vec3 transformDirection(Vec3 local) const { return rotation().rotate(local); }
    Vec3 forward() const { return transformDirection({0, 0, 1}); }
    Vec3 right() const { return transformDirection({1, 0, 0}); }
    Vec3 up() const { return transformDirection({0, 1, 0}); }
    void translate(Vec3 delta) { setPosition(position() + delta); }
    // Turns about a world axis through a world point.
    void rotateAround(Vec3 point, Vec3 axis, float degrees);
    // Grows whenever this node's world transform changes (for caches such as the collision world).
    std::uint64_t transformVersion() const { return transformVersion_; }
    // Counts this node's transform and layer changes in sceneTransformEpoch() from now on.
    void watchTransform() { transformWatched_ = true; }

    // Components.
    template <class T, class... Args>
    T& add(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        attach(std::move(c));
        return ref;
    }
    template <class T>
    T* get() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getAll() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // This node first, then descendants depth first. Hidden nodes are skipped unless asked.
    template <class T>
    T* getInChildren(bool includeHidden = false) const {
        if (!includeHidden && !live_) return nullptr;
        if (auto* t = get<T>()) return t;
        for (Node* ch : children_)
            if (auto* t = ch->getInChildren<T>(includeHidden)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getAllInChildren(bool includeHidden = false) const {
        std::vector<T*> out;
        collectInChildren<T>(out, includeHidden);
        return out;
    }
    // This node first, then its ancestors.
    template <class T>
    T* getInParent() const {
        for (const Node* n = this; n; n = n->parent_)
            if (auto* t = n->get<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

private:
    friend class Runtime;
    Node(Runtime& rt, std::uint64_t id, std::string name);
    void attach(std::unique_ptr<Component> c);
    void markWorldDirty();
    void updateLive(bool notify);
    void computeWorld() const;
    template <class T>
    void collectInChildren(std::vector<T*>& out, bool includeHidden) const {
        if (!includeHidden && !live_) return;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (Node* ch : children_) ch->collectInChildren<T>(out, includeHidden);
    }

    Runtime* runtime_;
    std::uint64_t id_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool live_ = true;
    bool removalPending_ = false;
    bool deleted_ = false;  // being deleted at the end of the frame
    bool persistent_ = false;
    mutable std::shared_ptr<int> life_;
    Node* parent_ = nullptr;
    std::vector<Node*> children_;
    std::vector<std::unique_ptr<Component>> components_;

    Vec3 localPosition_{};
    Quat localRotation_{};
    Vec3 localScale_{1, 1, 1};
    mutable Mat4 world_;
    mutable Quat worldRotation_{};
    mutable bool worldDirty_ = true;
    std::uint64_t transformVersion_ = 1;
    bool transformWatched_ = false;
};

}  // namespace platform
