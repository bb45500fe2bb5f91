/*
 * Guides the pointer by comparing block positions with named anchors. Find fills `t` with four
 * blocks and turns on stepOn_, without which onFrame does nothing. CheckSettled then picks
 * current_group, updates `settled` and `hasBlock`, and clears current_block. That makes onFrame
 * call chooseBlock after the pause, which reads those results to set the glide's two ends. Before
 * either step touches the blocks in `t`, blocksGone checks that they are still on the board.
 */
#include "flow/tutorial.h"

#include <algorithm>

#include "board/play_links.h"
#include "flow/play_helper.h"
#include "state/level_state.h"

namespace flow {

namespace {
bool contains(std::string_view s, std::string_view part) {
    return s.find(part) != std::string_view::npos;
}
// anchorsOf returns a reference, so its empty answer has to be an object that outlives the call.
const std::vector<platform::Node*> kNoAnchors;
}  // namespace

// The test is a case-sensitive substring search. A block named "Rect2" fits an anchor with an "s"
// in its name, "Curv1" needs an "l" and "Curv3" needs an "r". Renaming blocks or anchors therefore
// changes which ones fit.
bool Tutorial::is_match(std::string_view block, std::string_view anc) {
    if (contains(block, "Rect") && contains(anc, "s")) return true;
    if (contains(block, "Curv") && contains(block, "1") && contains(anc, "l")) return true;
    if (contains(block, "Curv") && contains(block, "3")) return contains(anc, "r");
    return false;
}

void Tutorial::onCreated() {
    board::PlayLinks::tutorialChange = [] { Tutorial::change = true; };
}

void Tutorial::onRemoved() {
    board::PlayLinks::tutorialChange = nullptr;
}

// These names must stay equal to the strings passed to invoke in onFirstRun and onFrame.
bool Tutorial::callOperation(std::string_view name, const platform::OpArg& arg) {
    return platform::dispatch(this, name, arg,
                              {{"Find", &Tutorial::Find}, {"CheckSettled", &Tutorial::CheckSettled}});
}

platform::Node* Tutorial::pointer() const {
    const auto& kids = node().children();
    return kids.empty() ? nullptr : kids.front();
}

void Tutorial::onFirstRun() {
    if (state::LevelButton::current_world != 0 || state::LevelButton::current_level != 1) {
        // The hint is removed separately from this behaviour's own node, and the return leaves
        // Find unscheduled.
        if (hint) runtime().remove(*hint);
        runtime().remove(node());
        return;
    }
    show(g, false);
    stepOn_ = false;
    invoke("Find", kFindDelay);
    // The flag is static and may still be set from an earlier screen, so it is dropped before the
    // first frame reads it.
    change = false;
}

// Keeps `t` and tIds_ index for index. With fewer than four matching blocks the partial list stays
// but stepOn_ is not set. Find never switches stepOn_ off, so a caller that searches again must do
// that first.
void Tutorial::Find() {
    t.clear();
    tIds_.clear();
    for (platform::Node* p : runtime().findAllWithTag("Pieza")) {
        if (!contains(p->name(), "Rect") && !contains(p->name(), "Curv")) continue;
        t.push_back(p);
        tIds_.push_back(p->id());
        if (t.size() == 4) {
            stepOn_ = true;
            break;
        }
    }
}

const std::vector<platform::Node*>& Tutorial::anchorsOf(int group) const {
    if (group < 0 || group >= static_cast<int>(anchers.size()) || !anchers[static_cast<std::size_t>(group)])
        return kNoAnchors;
    return anchers[static_cast<std::size_t>(group)]->children();
}

// The limit is exclusive: a block exactly 0.5 from the anchor is not on it.
bool Tutorial::on(const platform::Node* block, const platform::Node* anchor) const {
    return (block->position() - anchor->position()).length() < kOnAnchor;
}

bool Tutorial::IsSettled(platform::Node* x) const {
    return indexOf(x) >= 0;
}

// Only the first settled_index entries count; slots after them are spare.
int Tutorial::indexOf(platform::Node* x) const {
    for (int k = 0; k < settled_index; ++k)
        if (settled[static_cast<std::size_t>(k)] == x) return k;
    return -1;
}

// Appends without looking for duplicates, so callers test IsSettled first. The vector grows when
// its slots are used up.
void Tutorial::SettleNow(platform::Node* x) {
    if (settled_index >= static_cast<int>(settled.size())) settled.resize(static_cast<std::size_t>(settled_index) + 1);
    settled[static_cast<std::size_t>(settled_index++)] = x;
}

// Closes the gap so the used entries stay contiguous: removing A from A, B, C leaves B, C, an
// empty slot and settled_index 2.
void Tutorial::RemoveSettled(platform::Node* x) {
    const int at = indexOf(x);
    if (at < 0) return;
    for (int k = at; k + 1 < settled_index; ++k) settled[static_cast<std::size_t>(k)] = settled[static_cast<std::size_t>(k) + 1];
    settled[static_cast<std::size_t>(--settled_index)] = nullptr;
}

// The names are deliberately not compared here: a block of the wrong kind on an anchor is in the
// way too.
bool Tutorial::in_way(platform::Node* x) const {
    for (platform::Node* a : anchorsOf(current_group))
        if (on(x, a)) return true;
    return false;
}

// Takes the first anchor that is not filled and fits current_block, so current_block must be
// chosen before the call. With no such anchor the result is a default Vec3.
platform::Vec3 Tutorial::GetRemain() const {
    const auto& anchors = anchorsOf(current_group);
    for (std::size_t k = 0; k < anchors.size(); ++k) {
        const bool filled = k < hasBlock.size() && hasBlock[k];
        if (!filled && current_block && is_match(current_block->name(), anchors[k]->name()))
            return anchors[k]->position();
    }
    return {};
}

int Tutorial::GetBestGroup() const {
    int best = 0, bestCount = -1;
    for (int grp = 0; grp < static_cast<int>(anchers.size()); ++grp) {
        int matches = 0;
        for (platform::Node* a : anchorsOf(grp))
            for (platform::Node* b : t)
                if (is_match(b->name(), a->name()) && on(b, a)) ++matches;
        // The strict comparison lets the lowest index win a tie: counts 1, 2, 2 give group 1.
        // Starting at -1 lets group 0 be taken even with no matches.
        if (matches > bestCount) {
            best = grp;
            bestCount = matches;
        }
    }
    return best;
}

// An unsettled block occupying an anchor of the group goes first, since it may hold the place
// another block needs; otherwise the first unsettled block is taken. If all are settled, the
// glide's ends stay as they were.
void Tutorial::chooseBlock() {
    current_block = nullptr;
    for (platform::Node* b : t)
        if (!IsSettled(b) && in_way(b)) {
            current_block = b;
            break;
        }
    if (!current_block)
        for (platform::Node* b : t)
            if (!IsSettled(b)) {
                current_block = b;
                break;
            }
    if (!current_block) return;
    begin = current_block->position();
    end = GetRemain();
    node().setPosition(begin);
}

bool Tutorial::blocksGone() const {
    // Compared by address and id together: a new node may reuse a removed one's address.
    const std::vector<platform::Node*> live = runtime().findAllWithTag("Pieza");
    for (std::size_t k = 0; k < t.size(); ++k) {
        const bool found = std::any_of(live.begin(), live.end(), [&](platform::Node* n) {
            return n == t[k] && k < tIds_.size() && n->id() == tIds_[k];
        });
        if (!found) return true;
    }
    return false;
}

void Tutorial::refreshBlocks() {
    if (!blocksGone()) return;
    // The board was rebuilt (the hint swaps it for the solution and back): start over on the new
    // blocks and judge them at once.
    std::fill(settled.begin(), settled.end(), nullptr);
    settled_index = 0;
    current_block = nullptr;
    // Find only ever sets this flag, so clearing it first makes guidance stop when the new board
    // has fewer than four blocks.
    stepOn_ = false;
    Find();
    if (stepOn_) CheckSettled();
}

void Tutorial::onFrame() {
    if (!stepOn_) return;
    refreshBlocks();
    // refreshBlocks may just have switched the step off.
    if (!stepOn_) return;
    const float dt = runtime().clock().realDeltaTime;
    if (settled_index <= 3) {
        if (lerp_progress >= 1) {
            wait_time = 1;
            show(pointer(), false);
            lerp_progress = 0;
        }
        bool pauseEnded = false;
        if (wait_time > 0) {
            wait_time -= dt;
            // Returning here also postpones the `change` test below, so a drop made during the
            // pause is noticed when the pause ends.
            if (wait_time > 0) return;
            show(pointer(), true);
            pauseEnded = true;
        }
        // current_block survives a finished glide, so the same path repeats until CheckSettled
        // clears it.
        if (!current_block) chooseBlock();
        if (!pauseEnded) {
            // Half a unit of progress per second: a frame of 0.02 s adds 0.01, so 100 frames make
            // one glide. The frame that ends the pause does not move the pointer.
            lerp_progress = std::min(1.0f, lerp_progress + dt * 0.5f);
            node().setPosition(platform::lerp(begin, end, lerp_progress));
        }
    }
    if (change) {
        change = false;
        invoke("CheckSettled", kCheckDelay);
    }
}

void Tutorial::CheckSettled() {
    // The pointers in `t` may be stale here, so nothing below may read them until refreshBlocks
    // has found new ones and called back into this method.
    if (blocksGone()) return refreshBlocks();
    current_group = GetBestGroup();
    const auto& anchors = anchorsOf(current_group);
    std::vector<platform::Node*> placed;
    for (std::size_t k = 0; k < anchors.size(); ++k) {
        platform::Node* found = nullptr;
        for (platform::Node* b : t)
            if (is_match(b->name(), anchors[k]->name()) && on(b, anchors[k])) {
                found = b;
                break;
            }
        if (found) {
            if (!IsSettled(found)) SettleNow(found);
            placed.push_back(found);
        }
        if (k >= hasBlock.size()) hasBlock.resize(k + 1);
        // Indexed by anchor, not by block, because GetRemain looks up free places this way.
        hasBlock[k] = found != nullptr;
    }
    // A block that was settled but has since been moved away loses its entry, which can bring
    // settled_index back below four and restart the glide.
    for (platform::Node* b : t)
        if (std::find(placed.begin(), placed.end(), b) == placed.end() && IsSettled(b)) RemoveSettled(b);
    show(pointer(), false);
    current_block = nullptr;
    wait_time = 1;
    lerp_progress = 0;
    showStep();
}

void Tutorial::showStep() {
    if (!hint) return;
    const auto& steps = hint->children();
    // The number of settled blocks selects the instruction: none shows the first, two the third,
    // and three or more hide all of them.
    for (int k = 0; k < 3 && k < static_cast<int>(steps.size()); ++k)
        show(steps[static_cast<std::size_t>(k)], k == settled_index);
}

}  // namespace flow
