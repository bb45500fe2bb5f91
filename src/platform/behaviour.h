// Behaviours: the game's logic attached to nodes, with the lifecycle the runtime drives and
// operations that can be called or scheduled by name.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "platform/node.h"

namespace platform {

class Volume;

// The argument an on-screen control or a scheduled call passes to an operation.
using OpArg = std::variant<std::monostate, int, std::string>;

// Lifecycle, in the order the runtime calls the hooks:
//  onCreated     once, when the behaviour is first live: during the clone or addition that made
//                it (before its creator writes anything into it) or, for a behaviour made on a
//                hidden node, when that node is first shown;
//  onActivated   each time it becomes live (right after onCreated the first time);
//  onFirstRun    once, before its first onFrame, and after whatever its creator wrote in the
//                same frame; never while it is not live;
//  onPhysicsStep every fixed step while live;
//  onFrame, onLateFrame   every frame while live;
//  onTriggerStart / onTriggerEnd   overlap reports of the collision world;
//  onDeactivated each time it stops being live (also when removed while live);
//  onRemoved     once, at the end of the frame in which its node was removed, if it was created.
class Behaviour : public Component {
public:
    Behaviour* asBehaviour() override { return this; }

    virtual void onCreated() {}
    virtual void onActivated() {}
    virtual void onDeactivated() {}
    virtual void onFirstRun() {}
    virtual void onPhysicsStep() {}
    virtual void onFrame() {}
    virtual void onLateFrame() {}
    virtual void onTriggerStart(Volume& /*other*/) {}
    virtual void onTriggerEnd(Volume& /*other*/) {}
    virtual void onRemoved() {}

    // Runs the operation `name`. Returns false when the behaviour has no such operation.
    virtual bool callOperation(std::string_view /*name*/, const OpArg& /*arg*/ = {}) { return false; }

    // Schedules operation `name` after `delay` seconds of game time. Scheduled operations are
    // never cancelled; one whose behaviour has been deleted (the end of the frame of its
    // removal) is skipped.
    void invoke(std::string_view name, float delay);
    // Schedules a function in the same way, owned by this behaviour.
    void invokeLater(float delay, std::function<void()> fn);

    bool created() const { return created_; }
    bool started() const { return started_; }
    // False once the node's removal has taken effect or is pending.
    bool alive() const;

    // A token that tells whether this behaviour still exists.
    std::weak_ptr<void> lifeToken() const { return life_; }

private:
    friend class Runtime;
    bool created_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool wasLive_ = false;
    bool removedCalled_ = false;
    bool pendingLive_ = false;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
    void liveChanged() override;
};

// Table-driven dispatch for callOperation:
//   bool callOperation(std::string_view n, const OpArg& a) override {
//       return dispatch(this, n, a, {{"doActivarEsfera", &Inlet::doActivarEsfera}});
//   }
template <class T>
struct OpEntry {
    std::string_view name;
    std::variant<void (T::*)(), void (T::*)(int), void (T::*)(std::string)> fn;
};

template <class T>
bool dispatch(T* self, std::string_view name, const OpArg& arg, std::initializer_list<OpEntry<T>> ops) {
    for (const auto& op : ops) {
        if (op.name != name) continue;
        if (auto f0 = std::get_if<void (T::*)()>(&op.fn)) {
            (self->**f0)();
        } else if (auto f1 = std::get_if<void (T::*)(int)>(&op.fn)) {
            (self->**f1)(std::holds_alternative<int>(arg) ? std::get<int>(arg) : 0);
        } else if (auto f2 = std::get_if<void (T::*)(std::string)>(&op.fn)) {
            (self->**f2)(std::holds_alternative<std::string>(arg) ? std::get<std::string>(arg) : std::string{});
        }
        return true;
    }
    return false;
}

// Keeps the first instance of a persistent behaviour across screen switches. Call it from
// onCreated: the first instance is stored in `instance` and its node made persistent; a later
// copy hides and removes its own node at once and gets false back.
template <class T>
bool claimSingleton(T* self, T*& instance);

}  // namespace platform
