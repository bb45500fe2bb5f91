/*
 * Owns the nodes of a running program and drives their behaviours, scheduled calls, sequences and
 * screens one frame at a time. Changes of liveness go through behaviourLiveChanged, which decides
 * on the created, activated and deactivated callbacks and queues the first run; buildBatch holds
 * these back until a group of nodes is complete. Removal just marks nodes, and destroyPending
 * frees them at the end of the frame or during a screen switch. Most lists are swapped out or
 * copied before callbacks run, so that callbacks can add new work. Raw pointers to behaviours are
 * guarded by life tokens or purged before their nodes are freed.
 */
#include "platform/runtime.h"

#include <algorithm>
#include <unordered_set>

#include "platform/assert.h"
#include "platform/camera.h"
#include "platform/collision.h"
#include "platform/script.h"

namespace platform {

// ---- behaviours ----
void Behaviour::liveChanged() { runtime().behaviourLiveChanged(*this); }

// The name is looked up when the call falls due, so an unknown operation shows up as a log line
// then and not here.
void Behaviour::invoke(std::string_view name, float delay) { runtime().invoke(*this, name, delay); }

void Behaviour::invokeLater(float delay, std::function<void()> fn) { runtime().invokeLater(this, delay, std::move(fn)); }

// Turns false as soon as this node or an ancestor is passed to remove, although the object itself
// exists until destroyPending.
bool Behaviour::alive() const { return !node().removalPending(); }

// ---- sequences ----
Sequence& Sequence::waitGame(float seconds) {
    // The builder methods just record steps; nothing runs before Runtime::start. Game time stands
    // still while timeScale is 0, and so does this wait.
    steps_.push_back({Step::Game, seconds, {}, {}});
    return *this;
}
Sequence& Sequence::waitReal(float seconds) {
    // Measured against realTime, which ignores both timeScale and maxDeltaTime.
    steps_.push_back({Step::Real, seconds, {}, {}});
    return *this;
}
Sequence& Sequence::waitFrame() {
    steps_.push_back({Step::Frame, 0, {}, {}});
    return *this;
}
Sequence& Sequence::waitUntil(std::function<bool()> condition) {
    // Tested as soon as the step is reached, so a condition that already holds costs no frame.
    steps_.push_back({Step::Until, 0, std::move(condition), {}});
    return *this;
}
Sequence& Sequence::then(std::function<void()> action) {
    steps_.push_back({Step::Do, 0, {}, std::move(action)});
    return *this;
}

// ---- runtime ----
namespace {
// Numbers start at 1 and are not reused, so a later runtime differs from an earlier one even at
// the same address.
std::uint64_t nextRuntimeSerial() {
    static std::uint64_t last = 0;
    return ++last;
}
}  // namespace

Runtime::Runtime()
    : serial_(nextRuntimeSerial()),
      prefs_(std::make_unique<PreferenceStore>()),
      collision_(std::make_unique<CollisionWorld>(*this)) {
    addSystem(collision_.get());
}

Runtime::~Runtime() {
    // Makes behaviourLiveChanged return at once, so no activation callbacks run on a
    // half-destroyed tree.
    tearingDown_ = true;
    systems_.clear();
    // Children before parents, so no node outlives the parent that lists it.
    while (!nodes_.empty()) nodes_.pop_back();
}

Node& Runtime::createNode(std::string name, Node* parent) {
    // Ids rise with creation, and the tag lists use them as their sort key. Nodes are held by
    // pointer, so the returned reference survives growth of nodes_.
    auto n = std::unique_ptr<Node>(new Node(*this, nextId_++, std::move(name)));
    Node& ref = *n;
    nodes_.push_back(std::move(n));
    // A new node is "Untagged", and untagged nodes are not indexed (see tagList).
    if (parent) {
        ref.parent_ = parent;
        parent->children_.push_back(&ref);
        // Copied directly, since a new node has no behaviours to notify yet. A child of a hidden
        // parent starts out hidden.
        ref.live_ = parent->live_;
    }
    return ref;
}

// Marks the node and everything below it, but queues just the node itself; destroyPending walks
// the tree again, so children added in the meantime go too. Removing a node twice, or one under an
// ancestor already marked, does nothing.
void Runtime::remove(Node& node) {
    if (node.removalPending_) return;
    removals_.push_back(&node);
    std::vector<Node*> stack{&node};
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        n->removalPending_ = true;
        for (Node* c : n->children_) stack.push_back(c);
    }
}

// The mark goes on the root because switchScreen looks only at parentless nodes; the whole tree
// around the node therefore survives a screen change.
void Runtime::makePersistent(Node& node) {
    Node* root = &node;
    while (root->parent_) root = root->parent_;
    root->persistent_ = true;
}

// Scans in creation order and returns the oldest live match; hidden nodes are passed over.
Node* Runtime::find(std::string_view name) const {
    for (auto& n : nodes_)
        if (n->live_ && n->name_ == name) return n.get();
    return nullptr;
}

namespace {
constexpr std::string_view kUntagged = "Untagged";

// Removes `n` from a tag list kept in creation order.
void eraseFromTagList(std::vector<Node*>& list, Node* n) {
    // The binary search relies on the list being sorted by id. The equality test then keeps a node
    // that is not in the list from erasing its neighbour.
    auto pos = std::lower_bound(list.begin(), list.end(), n, [](Node* a, Node* b) { return a->id() < b->id(); });
    if (pos != list.end() && *pos == n) list.erase(pos);
}
}  // namespace

std::vector<Node*> Runtime::findAllWithTag(std::string_view tag) const {
    std::vector<Node*> out;
    if (tag == kUntagged) {
        // Most nodes are untagged; they are found by a scan instead of an index.
        for (auto& n : nodes_)
            if (n->live_ && n->tag_ == kUntagged) out.push_back(n.get());
        return out;
    }
    auto it = tagIndex_.find(std::string(tag));
    if (it == tagIndex_.end()) return out;
    // The index also holds hidden nodes, so liveness is checked at each query and hiding a node
    // needs no index update.
    for (Node* n : it->second)
        if (n->live_) out.push_back(n);
    return out;
}

Node* Runtime::findWithTag(std::string_view tag) const {
    if (tag == kUntagged) {
        auto all = findAllWithTag(tag);
        return all.empty() ? nullptr : all.front();
    }
    auto it = tagIndex_.find(std::string(tag));
    if (it == tagIndex_.end()) return nullptr;
    for (Node* n : it->second)
        if (n->live_) return n;
    return nullptr;
}

// Must be called after n.tag_ has its new value, with the previous one in oldTag. Erasing before
// inserting keeps the node from being listed twice when both are equal.
void Runtime::tagChanged(Node& n, const std::string& oldTag) {
    if (oldTag != kUntagged)
        if (auto it = tagIndex_.find(oldTag); it != tagIndex_.end()) eraseFromTagList(it->second, &n);
    if (n.tag_ == kUntagged) return;
    auto& list = tagIndex_[n.tag_];
    // Keep each tag list in creation order.
    auto pos = std::lower_bound(list.begin(), list.end(), &n, [](Node* a, Node* b) { return a->id_ < b->id_; });
    list.insert(pos, &n);
}

// ---- templates ----
TemplateRef Runtime::defineTemplate(std::string name, Recipe build) {
    auto t = std::make_unique<Template>(Template{name, std::move(build)});
    // Taken before the pointer is moved into the map. Defining the same name again destroys the
    // earlier Template, so references to it must not be used after that.
    TemplateRef ref = t.get();
    templates_[std::move(name)] = std::move(t);
    return ref;
}

TemplateRef Runtime::findTemplate(std::string_view name) const {
    auto it = templates_.find(name);
    return it == templates_.end() ? nullptr : it->second.get();
}

// Builds the copy as one batch. Position and rotation are set before the recipe runs, so the
// recipe can read them; the parent is attached last. Unless an outer batch is open, the behaviours
// that ended up live have had their onCreated by the time this returns.
Node* Runtime::instantiate(TemplateRef t, Vec3 position, Quat rotation, Node* parent) {
    if (!t) return nullptr;
    Node* root = nullptr;
    buildBatch([&] {
        root = &createNode(t->name + "(Clone)");
        root->setPosition(position);
        root->setRotation(rotation);
        if (t->build) t->build(*root);
        if (parent) root->setParent(parent, true);
    });
    return root;
}

Node* Runtime::instantiate(std::string_view templateName, Vec3 position, Quat rotation, Node* parent) {
    TemplateRef t = findTemplate(templateName);
    if (!t) {
        log::write("There is no template named " + std::string(templateName) + ".");
        return nullptr;
    }
    return instantiate(t, position, rotation, parent);
}

void Runtime::buildBatch(const std::function<void()>& build) {
    ++building_;
    build();
    // Only the outermost batch delivers the calls, so templates instantiated inside a recipe wait
    // for the whole group.
    if (--building_ > 0) return;
    // Creation calls wait until the whole batch exists, so a behaviour's onCreated sees its
    // siblings and children.
    while (!pendingLive_.empty()) {
        std::vector<Behaviour*> batch;
        batch.swap(pendingLive_);
        for (Behaviour* b : batch) {
            // Cleared before the call, so that the behaviour can be queued again if a callback
            // opens another batch.
            b->pendingLive_ = false;
            behaviourLiveChanged(*b);
        }
    }
}

// ---- behaviours ----
void Runtime::registerComponent(Component& c) {
    // Registration order becomes the order of the frame callbacks, since liveBehaviours walks this
    // list.
    if (Behaviour* b = c.asBehaviour()) behaviours_.push_back(b);
}

// Compares the present state with the last one reported, so repeated notifications have no effect.
// During a batch the behaviour is merely queued, once, and its state is read at the end: one that
// was shown and hidden again in the same batch gets no callback.
void Runtime::behaviourLiveChanged(Behaviour& b) {
    if (tearingDown_) return;
    if (building_ > 0) {
        if (!b.pendingLive_) {
            b.pendingLive_ = true;
            pendingLive_.push_back(&b);
        }
        return;
    }
    bool now = b.isLive();
    if (now && !b.wasLive_) {
        if (!b.created_) {
            // Set before the call, so that a nested notification from inside onCreated cannot run
            // it twice.
            b.created_ = true;
            b.onCreated();
            // onCreated may have hidden the node, or a nested call may already have activated it.
            if (b.wasLive_ || !b.isLive()) return;
        }
        // Set before onActivated, so that a behaviour hiding itself there is seen as going from
        // live to hidden and gets its onDeactivated.
        b.wasLive_ = true;
        b.onActivated();
        if (!b.started_) queueFirstRun(b);
    } else if (!now && b.wasLive_) {
        b.wasLive_ = false;
        b.onDeactivated();
    }
}

void Runtime::queueFirstRun(Behaviour& b) {
    if (b.startQueued_ || b.started_) return;
    b.startQueued_ = true;
    firstRunQueue_.push_back(&b);
}

void Runtime::runFirstRuns() {
    // Repeats until the queue stays empty, so behaviours activated by an onFirstRun get their own
    // first run in the same pass.
    while (!firstRunQueue_.empty()) {
        std::vector<Behaviour*> batch;
        batch.swap(firstRunQueue_);
        for (Behaviour* b : batch) {
            // Cleared even when the behaviour is skipped below; otherwise queueFirstRun would
            // refuse it the next time it goes live.
            b->startQueued_ = false;
            if (b->started_ || !b->isLive()) continue;  // queued again when it is next live
            b->started_ = true;
            b->onFirstRun();
        }
    }
}

void Runtime::flushFirstRuns() { runFirstRuns(); }

void Runtime::liveBehaviours(std::vector<Behaviour*>& out) const {
    out.clear();
    // Behaviours that have not had their first run are left out, so onFirstRun comes before any
    // frame callback. The result is a snapshot, and frame checks isLive again before each call
    // because an earlier callback may have hidden a later entry.
    for (Behaviour* b : behaviours_)
        if (b->started_ && b->isLive()) out.push_back(b);
}

// ---- scheduling ----
void Runtime::invoke(Behaviour& owner, std::string_view operation, float delay) {
    // Negative delays count as zero. The delay is in game time, and the sequence number keeps
    // calls due at the same moment in the order they were requested.
    scheduled_.push_back({clock_.time + std::max(0.0f, delay), scheduleSeq_++, &owner, owner.lifeToken(),
                          std::string(operation), {}});
}

void Runtime::invokeLater(Behaviour* owner, float delay, std::function<void()> fn) {
    std::weak_ptr<void> life;
    // With no owner the token stays empty, and the call is dropped at the next screen switch
    // instead of with a node.
    if (owner) life = owner->lifeToken();
    scheduled_.push_back({clock_.time + std::max(0.0f, delay), scheduleSeq_++, owner, life, {}, std::move(fn)});
}

void Runtime::runScheduled() {
    if (scheduled_.empty()) return;
    // Only what is due now runs; what it schedules waits for a later frame.
    std::vector<Scheduled> due;
    std::vector<Scheduled> later;
    for (auto& s : scheduled_) (s.due <= clock_.time ? due : later).push_back(std::move(s));
    // Replaced before anything runs, so callbacks can append to scheduled_ without disturbing the
    // loop over `due`.
    scheduled_ = std::move(later);
    // A late frame can make several calls due together; they still run by due time. A 0.1 s call
    // requested after a 0.2 s one goes first.
    std::sort(due.begin(), due.end(), [](const Scheduled& a, const Scheduled& b) {
        return a.due != b.due ? a.due < b.due : a.seq < b.seq;
    });
    for (auto& s : due) {
        // Checked right before each call, because an earlier one may have ended this owner's life;
        // the raw pointer must not be touched then. A hidden owner still receives its calls,
        // unlike the owner of a sequence.
        if (s.owner && s.life.expired()) continue;
        if (s.fn) {
            s.fn();
        } else if (!s.owner->callOperation(s.operation, {})) {
            log::write("Node " + s.owner->node().name() + " has no operation " + s.operation + ".");
        }
    }
}

void Runtime::start(Behaviour* owner, Sequence seq) {
    RunningSequence rs{owner, owner ? owner->lifeToken() : std::weak_ptr<void>{}, std::move(seq)};
    // Runs at once up to its first wait, as the caller expects.
    if (advance(rs)) sequences_.push_back(std::move(rs));
}

// Runs steps until one has to wait, returning true, or until the sequence ends or loses its owner,
// returning false. rs.index and rs.waiting carry the position between calls, so steps that need no
// wait follow each other within one call.
bool Runtime::advance(RunningSequence& rs) {
    auto ownerGone = [&] {
        // The token is tested first because the owner may no longer exist. A hidden owner ends the
        // sequence for good; showing it again does not resume it. The check comes before every
        // step, so an action that hides its own owner stops what follows.
        return rs.owner && (rs.life.expired() || !rs.owner->node().isLive());
    };
    while (rs.index < rs.seq.steps_.size()) {
        if (ownerGone()) return false;
        auto& step = rs.seq.steps_[rs.index];
        switch (step.kind) {
            case Sequence::Step::Game:
                if (!rs.waiting) {
                    rs.waiting = true;
                    rs.waitFrame = clock_.frameCount;
                    rs.until = clock_.time + step.seconds;
                }
                // Both conditions must pass, so even a wait of 0 seconds lasts until a later
                // frame. A 0.5 s wait begun in frame 10 at time 2.0 ends in the first later frame
                // whose time is at least 2.5.
                if (clock_.frameCount <= rs.waitFrame || clock_.time < rs.until) return true;
                break;
            case Sequence::Step::Real:
                if (!rs.waiting) {
                    rs.waiting = true;
                    rs.waitFrame = clock_.frameCount;
                    rs.until = clock_.realTime + step.seconds;
                }
                if (clock_.frameCount <= rs.waitFrame || clock_.realTime < rs.until) return true;
                break;
            case Sequence::Step::Frame:
                if (!rs.waiting) {
                    rs.waiting = true;
                    rs.waitFrame = clock_.frameCount;
                }
                if (clock_.frameCount <= rs.waitFrame) return true;
                break;
            case Sequence::Step::Until:
                // Polled once each time the sequence is advanced; an empty condition counts as
                // met.
                if (step.condition && !step.condition()) return true;
                break;
            case Sequence::Step::Do:
                if (step.action) step.action();
                break;
        }
        // Cleared so that the next waiting step records its own start.
        rs.waiting = false;
        ++rs.index;
    }
    return false;
}

void Runtime::runSequences() {
    if (sequences_.empty()) return;
    std::vector<RunningSequence> running;
    // Emptied first, because an action may call start, which appends to sequences_ and would
    // otherwise invalidate this loop.
    running.swap(sequences_);
    std::vector<RunningSequence> keep;
    for (auto& rs : running)
        if (advance(rs)) keep.push_back(std::move(rs));
    // Sequences started while these ran were appended to sequences_.
    for (auto& rs : sequences_) keep.push_back(std::move(rs));
    sequences_ = std::move(keep);
}

// ---- screens ----
void Runtime::registerScreen(std::string name, std::function<void(Runtime&)> build) {
    screens_[std::move(name)] = std::move(build);
}

bool Runtime::hasScreen(std::string_view name) const { return screens_.find(name) != screens_.end(); }

std::vector<std::string> Runtime::screenNames() const {
    std::vector<std::string> out;
    for (auto& [k, v] : screens_) out.push_back(k);
    return out;
}

// Just records the request; endOfFrame makes the switch. A later request in the same frame
// replaces it.
bool Runtime::loadScreen(std::string_view name) {
    if (!hasScreen(name)) {
        log::write("There is no screen named " + std::string(name) + ".");
        return false;
    }
    pendingScreen_ = std::string(name);
    pendingLoad_.reset();
    return true;
}

std::shared_ptr<ScreenLoad> Runtime::loadScreenAsync(std::string_view name) {
    auto handle = std::make_shared<ScreenLoad>();
    handle->screen = std::string(name);
    if (!hasScreen(name)) {
        log::write("There is no screen named " + std::string(name) + ".");
        // Marked done although nothing loads, so a caller waiting for the handle does not wait
        // forever.
        handle->done = true;
        return handle;
    }
    pendingScreen_ = std::string(name);
    pendingLoad_ = handle;
    // The switch happens at the end of the next frame at the earliest: requested in frame 10, it
    // takes place at the end of frame 11.
    pendingLoadFrame_ = clock_.frameCount + 1;
    return handle;
}

// Switches inside the call, so the old screen's nodes are gone when it returns. Callers must not
// hold on to them or be running inside one of their callbacks.
bool Runtime::loadScreenNow(std::string_view name) {
    if (!hasScreen(name)) {
        log::write("There is no screen named " + std::string(name) + ".");
        return false;
    }
    switchScreen(std::string(name));
    return true;
}

void Runtime::switchScreen(const std::string& name) {
    for (auto& n : nodes_)
        if (!n->parent_ && !n->persistent_ && !n->removalPending_) remove(*n);
    // Done before the new screen is built, so its recipe finds nothing of the old one.
    destroyPending();
    // Scheduled calls and sequences without an owner belong to the old screen.
    std::erase_if(scheduled_, [](const Scheduled& s) { return !s.owner; });
    // Entries with an owner stay: those of persistent nodes carry on, and the rest are dropped
    // once their life token is seen to have expired.
    std::erase_if(sequences_, [](const RunningSequence& s) { return !s.owner; });
    currentScreen_ = name;
    // The result is not checked, so the name must be registered; the load functions test hasScreen
    // beforehand.
    auto it = screens_.find(name);
    buildBatch([&] { it->second(*this); });
}

// ---- frame ----
void Runtime::frame(float realDelta) {
    ACEQUIA_ASSERT(!inFrame_, "a frame is not started from inside a frame");
    inFrame_ = true;
    // 1. input
    if (script_) script_->step(input_, clock_);
    input_.beginFrame();
    // 2. clocks
    realDelta = std::max(0.0f, realDelta);
    clock_.realDeltaTime = realDelta;
    clock_.realTime += realDelta;
    // Long frames are cut before scaling. With maxDeltaTime 0.1 and timeScale 2, a real delta of
    // 0.5 moves game time by 0.2 and real time by 0.5.
    clock_.deltaTime = std::min(realDelta, clock_.maxDeltaTime) * std::max(0.0f, clock_.timeScale);
    clock_.time += clock_.deltaTime;
    ++clock_.frameCount;
    // Walked by index, so a system added during a callback does not invalidate the loop.
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->frameStart(*this);
    // 3. physics steps
    clock_.physicsAccumulator += clock_.deltaTime;
    std::vector<Behaviour*> live;
    // Runs as many fixed steps as the saved-up time allows and keeps the remainder: 0.05 s with a
    // step of 0.02 gives two steps and leaves 0.01. The small tolerance stops rounding from
    // delaying a step that is due, and a step of zero or less skips physics instead of looping
    // forever.
    while (clock_.fixedDeltaTime > 0 && clock_.physicsAccumulator + 1e-9 >= clock_.fixedDeltaTime) {
        clock_.physicsAccumulator -= clock_.fixedDeltaTime;
        clock_.fixedTime += clock_.fixedDeltaTime;
        runFirstRuns();
        liveBehaviours(live);
        for (Behaviour* b : live)
            if (b->isLive()) b->onPhysicsStep();
        // Systems step after the behaviours, so they see what onPhysicsStep has just changed.
        for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->physicsStep(*this);
    }
    // 4. per frame
    runFirstRuns();
    liveBehaviours(live);
    for (Behaviour* b : live)
        if (b->isLive()) b->onFrame();
    // 5. scheduled operations and sequences
    runScheduled();
    runSequences();
    // 6. late frame
    runFirstRuns();
    liveBehaviours(live);
    for (Behaviour* b : live)
        if (b->isLive()) b->onLateFrame();
    // 7. end of frame
    endOfFrame();
    inFrame_ = false;
}

void Runtime::endOfFrame() {
    destroyPending();
    if (!pendingScreen_.empty() && (!pendingLoad_ || clock_.frameCount >= pendingLoadFrame_)) {
        // Taken out before the switch, so that a screen which requests another while being built
        // leaves a fresh request for a later frame.
        std::string name = std::move(pendingScreen_);
        pendingScreen_.clear();
        auto handle = std::move(pendingLoad_);
        switchScreen(name);
        // Set after the build, so whoever sees done finds the new screen in place.
        if (handle) handle->done = true;
    }
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->frameEnd(*this);
    if (prefs_ && prefs_->dirty()) prefs_->save();
}

// Works in rounds: collect the doomed trees, run the callbacks while every node still exists,
// purge the lists that point at them, then free them. Anything removed by a callback goes into the
// next round.
void Runtime::destroyPending() {
    while (!removals_.empty()) {
        std::vector<Node*> roots;
        roots.swap(removals_);
        std::vector<Node*> doomed;
        for (Node* r : roots) {
            std::vector<Node*> stack{r};
            while (!stack.empty()) {
                Node* n = stack.back();
                stack.pop_back();
                doomed.push_back(n);
                for (Node* c : n->children_) stack.push_back(c);
            }
        }
        for (Node* n : doomed) n->deleted_ = true;
        for (Node* r : roots) r->updateLive(true);
        // onRemoved may remove more nodes; those go in the next round.
        for (Node* n : doomed)
            for (auto& c : n->components_)
                if (Behaviour* b = c->asBehaviour(); b && b->created_ && !b->removedCalled_) {
                    // A child removed before its parent is queued on its own and reached again
                    // through the parent, so it can appear twice in doomed; the flag keeps
                    // onRemoved to one call.
                    b->removedCalled_ = true;
                    b->onRemoved();
                }
        for (Node* n : doomed)
            for (System* s : systems_) s->nodeRemoved(*n);
        std::unordered_set<Node*> gone(doomed.begin(), doomed.end());
        std::unordered_set<Behaviour*> goneBehaviours;
        for (Node* n : doomed) {
            // Unlinking matters just for a parent that survives; a doomed parent's child list goes
            // away with it.
            if (n->parent_ && !gone.count(n->parent_)) std::erase(n->parent_->children_, n);
            if (n->tag_ != kUntagged)
                if (auto it = tagIndex_.find(n->tag_); it != tagIndex_.end()) eraseFromTagList(it->second, n);
            for (auto& c : n->components_)
                if (Behaviour* b = c->asBehaviour()) goneBehaviours.insert(b);
        }
        // These lists hold raw pointers and must be purged before the nodes are freed below.
        // scheduled_ and sequences_ are left alone, as their entries check the owner's life token.
        if (!goneBehaviours.empty()) {
            std::erase_if(behaviours_, [&](Behaviour* b) { return goneBehaviours.count(b) > 0; });
            std::erase_if(firstRunQueue_, [&](Behaviour* b) { return goneBehaviours.count(b) > 0; });
            std::erase_if(pendingLive_, [&](Behaviour* b) { return goneBehaviours.count(b) > 0; });
        }
        std::erase_if(nodes_, [&](const std::unique_ptr<Node>& n) { return gone.count(n.get()) > 0; });
    }
}

// ---- services ----
void Runtime::setPreferenceStore(std::unique_ptr<PreferenceStore> store) {
    // A null store is replaced by a default one, so prefs_ stays usable.
    prefs_ = store ? std::move(store) : std::make_unique<PreferenceStore>();
}

void Runtime::removeSystem(System* s) { std::erase(systems_, s); }

// Prefers the oldest live node tagged "MainCamera" that has an enabled camera. Without one it
// falls back to the first camera found, whatever its tag.
Camera* Runtime::mainCamera() const {
    auto it = tagIndex_.find("MainCamera");
    if (it != tagIndex_.end())
        for (Node* n : it->second)
            if (n->live_)
                if (auto* c = n->get<Camera>(); c && c->enabled()) return c;
    return findFirst<Camera>();
}

}  // namespace platform
