// Handles and null-safe helpers for nodes that belong to someone else and may go away at any
// time (a block's sensor sphere held by a neighbour's inlet, the picked body of a drag).
// NodeRef is a weak handle built on the node's life token: it reads as empty once the node has
// been deleted or its removal is pending. show / hide / shown / setTag do nothing on nullptr.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/node.h"

namespace platform {

class NodeRef {
public:
    NodeRef() = default;
    explicit NodeRef(Node* n) { reset(n); }
    void reset(Node* n = nullptr) {
        node_ = n;
        life_ = n ? n->lifeToken() : std::weak_ptr<void>{};
    }
    // The node while it exists and is not being removed, else nullptr.
    Node* get() const {
        if (!node_ || life_.expired()) return nullptr;
        return node_->removalPending() ? nullptr : node_;
    }
    explicit operator bool() const { return get() != nullptr; }
    bool is(const Node* n) const { return n && get() == n; }

private:
    Node* node_ = nullptr;
    std::weak_ptr<void> life_;
};

// Shows (or, with on = false, hides) a node when there is one.
inline void show(Node* n, bool on = true) {
    if (n) n->setActive(on);
}
inline void hide(Node* n) {
    show(n, false);
}
// Whether there is a node and its own flag is on.
inline bool shown(const Node* n) {
    return n && n->activeSelf();
}
// Sets the tag of a node when there is one.
inline void setTag(Node* n, std::string_view tag) {
    if (n) n->setTag(std::string(tag));
}

}  // namespace platform
