// The runtime the game stands on: it owns the scene graph, drives behaviours through one frame,
// clones templates, runs operations scheduled by name and timed sequences, and switches screens.
//
// One frame (Runtime::frame):
//   1. input latches what the front end or the script fed;
//   2. the clocks advance (game time scaled, real time not); every System's frameStart;
//   3. physics steps, each: pending first runs, onPhysicsStep of live behaviours, then every
//      System's physicsStep (the collision world reports overlaps there);
//   4. pending first runs, then onFrame of live behaviours in creation order;
//   5. scheduled operations and timed sequences that are due;
//   6. pending first runs, then onLateFrame;
//   7. end of frame: removed nodes stop being live (onDeactivated), get onRemoved and are
//      deleted; a requested screen switch happens; every System's frameEnd; preferences are
//      saved if they changed.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/behaviour.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/node.h"
#include "platform/prefs.h"
#include "platform/time.h"

namespace platform {

class Camera;
class CollisionWorld;
class Runtime;
class InputScript;

// A subsystem that takes part in the frame (the collision world, the audio mixer, ...).
class System {
public:
    virtual ~System() = default;
    // After input has latched and the clocks advanced, before the physics steps (the UI takes
    // its pointer presses here, so behaviours see them consumed).
    virtual void frameStart(Runtime&) {}
    virtual void physicsStep(Runtime&) {}
    virtual void frameEnd(Runtime&) {}
    // Called for each node just before it is deleted.
    virtual void nodeRemoved(Node&) {}
};

// A named recipe that builds a node tree under the root the runtime gives it.
using Recipe = std::function<void(Node& root)>;

struct Template {
    std::string name;
    Recipe build;
};
using TemplateRef = const Template*;

// A timed sequence: steps that wait for game time, real time, one frame or a condition, and
// steps that act. It belongs to a behaviour (and stops with it) or to the runtime.
class Sequence {
public:
    Sequence& waitGame(float seconds);
    Sequence& waitReal(float seconds);
    Sequence& waitFrame();
    Sequence& waitUntil(std::function<bool()> condition);
    Sequence& then(std::function<void()> action);

private:
    friend class Runtime;
    struct Step {
        enum Kind { Game, Real, Frame, Until, Do } kind;
        float seconds = 0;
        std::function<bool()> condition;
        std::function<void()> action;
    };
    std::vector<Step> steps_;
};

// Reports progress of an asynchronous screen switch.
struct ScreenLoad {
    std::string screen;
    bool done = false;
};

class Runtime {
public:
    Runtime();
    ~Runtime();
    // A number no other runtime of this process has had (for caches kept per runtime).
    std::uint64_t serial() const { return serial_; }
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // --- nodes ---
    // A new live root node (or a child of `parent`, keeping local values at zero).
    Node& createNode(std::string name, Node* parent = nullptr);
    // Removes a node and its subtree at the end of this frame: until then they stay live and
    // are found by look-ups; then they stop being live (onDeactivated), get onRemoved and are
    // deleted.
    void remove(Node& node);
    // Keeps a root node (and its subtree) across screen switches.
    void makePersistent(Node& node);
    // First live node with that name, in creation order.
    Node* find(std::string_view name) const;
    // Every live node with the tag, in creation order.
    std::vector<Node*> findAllWithTag(std::string_view tag) const;
    Node* findWithTag(std::string_view tag) const;
    // Every live component of a type, in node creation order.
    template <class T>
    std::vector<T*> findAll() const {
        std::vector<T*> out;
        for (auto& n : nodes_)
            if (n->isLive())
                for (auto& c : n->components())
                    if (auto* t = dynamic_cast<T*>(c.get()); t && t->enabled()) out.push_back(t);
        return out;
    }
    template <class T>
    T* findFirst() const {
        for (auto& n : nodes_)
            if (n->isLive())
                for (auto& c : n->components())
                    if (auto* t = dynamic_cast<T*>(c.get()); t && t->enabled()) return t;
        return nullptr;
    }
    std::size_t nodeCount() const { return nodes_.size(); }
    std::size_t behaviourCount() const { return behaviours_.size(); }
    // Every node, in creation order (live or not).
    const std::vector<std::unique_ptr<Node>>& nodes() const { return nodes_; }

    // --- templates ---
    TemplateRef defineTemplate(std::string name, Recipe build);
    TemplateRef findTemplate(std::string_view name) const;
    // Builds a fresh copy named "<template>(Clone)" at a world position and turn, optionally
    // made a child of `parent` keeping that world placement. onCreated runs for the new live
    // behaviours before this returns; their first run comes later in the frame.
    Node* instantiate(TemplateRef t, Vec3 position = {}, Quat rotation = {}, Node* parent = nullptr);
    Node* instantiate(std::string_view templateName, Vec3 position = {}, Quat rotation = {}, Node* parent = nullptr);

    // --- time ---
    Clock& clock() { return clock_; }
    const Clock& clock() const { return clock_; }
    float deltaTime() const { return clock_.deltaTime; }
    double time() const { return clock_.time; }
    double realTime() const { return clock_.realTime; }

    // --- scheduling ---
    void invoke(Behaviour& owner, std::string_view operation, float delay);
    void invokeLater(Behaviour* owner, float delay, std::function<void()> fn);
    // Starts a timed sequence; with an owner it stops when the owner is removed.
    void start(Behaviour* owner, Sequence seq);
    std::size_t pendingOperations() const { return scheduled_.size(); }

    // --- screens ---
    void registerScreen(std::string name, std::function<void(Runtime&)> build);
    bool hasScreen(std::string_view name) const;
    std::vector<std::string> screenNames() const;
    // Switches at the end of this frame: every non-persistent node is removed, then the new
    // screen is built. Returns false for an unknown screen.
    bool loadScreen(std::string_view name);
    // Switches at the end of the next frame; the handle reports when it is done.
    std::shared_ptr<ScreenLoad> loadScreenAsync(std::string_view name);
    // Builds a screen now, without a frame (start-up and tests).
    bool loadScreenNow(std::string_view name);
    const std::string& currentScreen() const { return currentScreen_; }

    // --- frame ---
    void frame(float realDelta);
    // Runs pending first runs now (tests and tools that build a scene outside a frame).
    void flushFirstRuns();
    // Runs `build` with creation calls held back until it returns, so every onCreated sees the
    // whole batch (templates and screens are built this way).
    void buildBatch(const std::function<void()>& build);

    // --- services ---
    Input& input() { return input_; }
    void setScript(InputScript* script) { script_ = script; }
    PreferenceStore& prefs() { return *prefs_; }
    void setPreferenceStore(std::unique_ptr<PreferenceStore> store);
    void addSystem(System* s) { systems_.push_back(s); }
    void removeSystem(System* s);
    // The collision world (volumes, queries, overlap reports); always present.
    CollisionWorld& collision() { return *collision_; }
    const CollisionWorld& collision() const { return *collision_; }
    // The live camera on a node tagged "MainCamera", else the first live camera.
    Camera* mainCamera() const;
    // Host services (share, open a web address, keep awake, quit); set by the front end.
    struct Host {
        std::function<void(std::string_view text)> share;
        std::function<void(std::string_view url)> openUrl;
        std::function<void(bool)> keepAwake;
        std::function<void()> quit;
    };
    Host& host() { return host_; }
    bool quitRequested() const { return quitRequested_; }
    void requestQuit() { quitRequested_ = true; if (host_.quit) host_.quit(); }

private:
    friend class Node;
    friend class Component;
    friend class Behaviour;

    void registerComponent(Component& c);
    void behaviourLiveChanged(Behaviour& b);
    void queueFirstRun(Behaviour& b);
    void runFirstRuns();
    void runScheduled();
    void runSequences();
    void endOfFrame();
    void destroyPending();
    void switchScreen(const std::string& name);
    void tagChanged(Node& n, const std::string& oldTag);
    void liveBehaviours(std::vector<Behaviour*>& out) const;
    struct RunningSequence;
    bool advance(RunningSequence& rs);

    struct Scheduled {
        double due;
        std::uint64_t seq;
        Behaviour* owner;
        std::weak_ptr<void> life;
        std::string operation;
        std::function<void()> fn;
    };
    struct RunningSequence {
        Behaviour* owner;
        std::weak_ptr<void> life;
        Sequence seq;
        std::size_t index = 0;
        double until = 0;             // end of the current timed wait
        std::uint64_t waitFrame = 0;  // frame the current wait began
        bool waiting = false;         // the current wait has begun
    };

    std::vector<std::unique_ptr<Node>> nodes_;
    std::vector<Behaviour*> behaviours_;
    std::vector<Behaviour*> firstRunQueue_;
    std::unordered_map<std::string, std::vector<Node*>> tagIndex_;
    std::vector<Node*> removals_;
    std::uint64_t nextId_ = 1;
    std::uint64_t serial_;
    std::map<std::string, std::unique_ptr<Template>, std::less<>> templates_;
    std::vector<Scheduled> scheduled_;
    std::uint64_t scheduleSeq_ = 0;
    std::vector<RunningSequence> sequences_;
    std::map<std::string, std::function<void(Runtime&)>, std::less<>> screens_;
    std::string currentScreen_;
    std::string pendingScreen_;
    std::shared_ptr<ScreenLoad> pendingLoad_;
    std::uint64_t pendingLoadFrame_ = 0;
    Clock clock_;
    Input input_;
    InputScript* script_ = nullptr;
    std::unique_ptr<PreferenceStore> prefs_;
    std::vector<System*> systems_;
    std::unique_ptr<CollisionWorld> collision_;
    Host host_;
    bool quitRequested_ = false;
    bool inFrame_ = false;
    bool tearingDown_ = false;
    int building_ = 0;
    std::vector<Behaviour*> pendingLive_;
};

template <class T>
bool claimSingleton(T* self, T*& instance) {
    if (instance && instance != self) {
        self->node().setActive(false);
        self->runtime().remove(self->node());
        return false;
    }
    instance = self;
    Node* root = &self->node();
    while (root->parent()) root = root->parent();
    self->runtime().makePersistent(*root);
    return true;
}

}  // namespace platform
