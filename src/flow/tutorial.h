// The tutorial of the first level (world 0, level 1): a pointer figure glides from a block that
// still has to be moved to the anchor where it belongs (2 s), pauses (1 s) and glides again; one
// of three instruction nodes is shown at a time. Two seconds after every drop (the static
// `change`, set by block dragging) the tutorial works out which anchor group the player is
// heading for and which blocks are in place (a fitting block within 0.5 of an anchor). With all
// four blocks in place the pointer stops. On any other level it removes its nodes at once.
//
// Contract: the pointer figure is the first child of the behaviour's node; `anchers` holds three
// groups of four anchors whose names say which block fits (is_match); `settled` and `hasBlock`
// hold at least four entries.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/behaviour.h"
#include "platform/math.h"
#include "platform/runtime.h"

namespace flow {

class Tutorial : public platform::Behaviour {
public:
    static inline bool change = false;
    static constexpr float kOnAnchor = 0.5f;
    static constexpr float kCheckDelay = 2.0f;
    static constexpr float kFindDelay = 1.0f;

    platform::Node* hint = nullptr;
    platform::Node* g = nullptr;
    std::vector<platform::Node*> anchers;
    std::vector<platform::Node*> t;
    std::vector<platform::Node*> settled = std::vector<platform::Node*>(4, nullptr);
    int settled_index = 0;
    std::vector<bool> hasBlock = std::vector<bool>(4, false);
    int current_group = 0;
    platform::Node* current_block = nullptr;
    platform::Vec3 begin, end;
    float lerp_progress = 0;
    float wait_time = 1;

    void onCreated() override;
    void onFirstRun() override;
    void onFrame() override;
    void onRemoved() override;
    bool callOperation(std::string_view name, const platform::OpArg& arg) override;

    void Find();
    void CheckSettled();

    static bool is_match(std::string_view block, std::string_view anc);
    bool IsSettled(platform::Node* x) const;
    void SettleNow(platform::Node* x);
    void RemoveSettled(platform::Node* x);
    int indexOf(platform::Node* x) const;
    bool in_way(platform::Node* x) const;
    platform::Vec3 GetRemain() const;
    int GetBestGroup() const;

    // Whether the per-frame step runs (on once four blocks were found).
    bool guiding() const { return stepOn_; }
    platform::Node* pointer() const;

private:
    bool on(const platform::Node* block, const platform::Node* anchor) const;
    const std::vector<platform::Node*>& anchorsOf(int group) const;
    void chooseBlock();
    void showStep();
    // Whether a block of `t` is no longer on the board; refreshBlocks then finds the new ones.
    bool blocksGone() const;
    void refreshBlocks();
    bool stepOn_ = false;
    std::vector<std::uint64_t> tIds_;  // the ids of the blocks in `t`
};

}  // namespace flow
