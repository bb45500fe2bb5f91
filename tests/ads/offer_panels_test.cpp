// The older offer panels present their offers hidden or disabled, CheckOrvaAds again on every
// activation.
#include <gtest/gtest.h>

#include "ads/offer_panels.h"
#include "platform/runtime.h"
#include "platform/ui.h"

using platform::Button;
using platform::Node;

namespace {

// Wires each panel to buttons and texts built by hand, runs the runtime for a frame and reads back
// what the panel left in them. A test makes its own Scene, whose runtime creates the nodes, and
// sets the panel's public pointers after adding the component, so the effects are looked for only
// after frame() has run. Starting values often differ from the expected ones, so that a panel that
// does nothing fails.
struct Scene {
    platform::Runtime rt;
    Node& canvas = rt.createNode("Canvas");
    Scene() { canvas.add<platform::Canvas>(); }
    // A null parent puts the button under the canvas. The active flag is set before Button is
    // added, so a hidden button gets its component while its node is already inactive. The white
    // image makes a later repaint visible to the colour checks.
    Button& button(const std::string& name, Node* parent = nullptr, bool active = true) {
        Node& n = rt.createNode(name, parent ? parent : &canvas);
        n.add<platform::RectTransform>();
        n.add<platform::Image>().color = {1, 1, 1, 1};
        n.setActive(active);
        return n.add<Button>();
    }
    platform::Text& text(const std::string& name) {
        Node& n = rt.createNode(name, &canvas);
        n.add<platform::RectTransform>();
        return n.add<platform::Text>();
    }
    void frame() { rt.frame(1.0f / 60); }
};

bool shownAndDisabled(const Button* b) { return b->node().activeSelf() && !b->interactable; }

}  // namespace

TEST(OfferPanels, CheckRewarded0HidesItsOffer) {
    Scene s;
    Node& offer = s.rt.createNode("offer");
    s.rt.createNode("panel").add<ads::checkRewarded0>().offer = &offer;
    s.frame();
    EXPECT_FALSE(offer.activeSelf());
}

TEST(OfferPanels, CheckRewarded1HidesEveryFrameAndDisablesItsThirtyButtons) {
    Scene s;
    auto& panel = s.rt.createNode("panel").add<ads::checkRewarded1>();
    for (int i = 0; i < ads::checkRewarded1::kFrames; ++i) {
        panel.marco[i] = &s.rt.createNode("marco" + std::to_string(i), &s.canvas);
        panel.rewOrva[i] = &s.button("rewOrva", panel.marco[i]);
        panel.rewAdmob[i] = &s.button("rewAdmob", panel.marco[i]);
        panel.rewAdcol[i] = &s.button("rewAdcol", panel.marco[i]);
    }
    panel.rewAdcol[9] = nullptr;  // an empty slot is skipped
    s.frame();
    for (int i = 0; i < ads::checkRewarded1::kFrames; ++i) {
        EXPECT_FALSE(panel.marco[i]->activeSelf());
        for (Button* b : {panel.rewOrva[i], panel.rewAdmob[i], panel.rewAdcol[i]}) {
            // rewAdcol[9] was emptied above, so for i = 9 two buttons are checked instead of
            // three.
            if (!b) continue;
            // The button's own flag is read beside its frame's, so hiding the frame alone would
            // not pass.
            EXPECT_FALSE(b->node().activeSelf());
            EXPECT_FALSE(b->interactable);
        }
    }
}

TEST(OfferPanels, CheckRewarded2ShowsItsVideosDisabledAndPaintsTheCount) {
    Scene s;
    auto& panel = s.rt.createNode("panel").add<ads::checkRewarded2>();
    // Two of the videos start hidden and one shown, so the panel has to switch nodes on, not
    // merely leave them as they were.
    panel.rewOrva = &s.button("rewOrva", nullptr, false);
    panel.rewAdmob = &s.button("rewAdmob");
    panel.rewAdcol = &s.button("rewAdcol", nullptr, false);
    panel.botonNumSol = &s.button("botonNumSol");
    panel.numSol = &s.text("numSol");
    s.frame();
    for (Button* b : {panel.rewOrva, panel.rewAdmob, panel.rewAdcol}) EXPECT_TRUE(shownAndDisabled(b)) << b->node().name();
    EXPECT_EQ(panel.botonNumSol->target()->color, (platform::Color{85 / 255.0f, 163 / 255.0f, 112 / 255.0f, 1}));
    EXPECT_EQ(panel.numSol->color, (platform::Color{0.5f, 0.5f, 0.5f, 1}));
}

TEST(OfferPanels, CheckOrvaAdsResetsItsButtonsOnEveryActivation) {
    Scene s;
    Node& holder = s.rt.createNode("holder", &s.canvas);
    auto& panel = holder.add<ads::CheckOrvaAds>();
    panel.rewardedVButtonOrva = &s.button("rewardedVButtonOrva", nullptr, false);
    panel.rewardedVButtonAdmob = &s.button("rewardedVButtonAdmob");
    panel.botonNumSol1 = &s.button("botonNumSol1");
    panel.botonNumSol2 = &s.button("botonNumSol2");
    panel.numSol1 = &s.text("numSol1");
    panel.numSol2 = &s.text("numSol2");
    // Activated once it is live; hidden and shown again, it starts over.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // Switching off first makes the setActive(true) below a real activation in both rounds.
        // The lines between spoil some of what the panel sets, so round 1 cannot pass on the
        // results left by round 0.
        holder.setActive(false);
        panel.rewardedVButtonOrva->interactable = true;
        panel.rewardedVButtonAdmob->node().setActive(false);
        panel.botonNumSol2->target()->color = {1, 0, 0, 1};
        panel.numSol1->color = {1, 1, 1, 1};
        holder.setActive(true);
        s.frame();
        EXPECT_TRUE(shownAndDisabled(panel.rewardedVButtonOrva));
        EXPECT_TRUE(shownAndDisabled(panel.rewardedVButtonAdmob));
        for (Button* b : {panel.botonNumSol1, panel.botonNumSol2}) EXPECT_EQ(b->target()->color, ads::kSolutionButtonColor);
        for (platform::Text* t : {panel.numSol1, panel.numSol2}) EXPECT_EQ(t->color, ads::kSolutionNumberColor);
    }
}
