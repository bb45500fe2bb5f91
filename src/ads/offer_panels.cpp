/*
 * Puts the rewarded-offer panels into their resting look: three do it once on their first run,
 * CheckOrvaAds again on each activation. The handlers only pass their configured slots to the
 * helpers, which carry the null checks, so a partly configured panel still runs through.
 */
#include "ads/offer_panels.h"

namespace ads {

namespace {

void hide(platform::Node* n) {
    if (n) n->setActive(false);
}

// Shown, but not taking presses.
void showDisabled(platform::Button* b) {
    if (!b) return;
    b->node().setActive(true);
    b->interactable = false;
}

void hideDisabled(platform::Button* b) {
    if (!b) return;
    // Cleared as well as hidden, so activating the node again does not by itself give a pressable
    // button.
    b->interactable = false;
    b->node().setActive(false);
}

void paintSolutionButton(platform::Button* b) {
    if (!b) return;
    // A button without a target graphic keeps its colour.
    if (platform::Graphic* g = b->target()) g->color = kSolutionButtonColor;
}

void paintNumber(platform::Text* t) {
    if (t) t->color = kSolutionNumberColor;
}

}  // namespace

void checkRewarded0::onFirstRun() { hide(offer); }

void checkRewarded1::onFirstRun() {
    for (int i = 0; i < kFrames; ++i) {
        hide(marco[i]);
        hideDisabled(rewOrva[i]);
        hideDisabled(rewAdmob[i]);
        hideDisabled(rewAdcol[i]);
    }
}

void checkRewarded2::onFirstRun() {
    showDisabled(rewOrva);
    showDisabled(rewAdmob);
    showDisabled(rewAdcol);
    paintSolutionButton(botonNumSol);
    paintNumber(numSol);
}

void CheckOrvaAds::onActivated() {
    showDisabled(rewardedVButtonOrva);
    showDisabled(rewardedVButtonAdmob);
    paintSolutionButton(botonNumSol1);
    paintSolutionButton(botonNumSol2);
    paintNumber(numSol1);
    paintNumber(numSol2);
}

}  // namespace ads
