// The older rewarded-offer panels. Each drives nodes configured on its screen and, in this game,
// only presents its offers hidden or disabled: a panel would turn a video button on only after an
// ad network had reported a ready video to it, and no network reports to these panels.
//
//  checkRewarded0  hides its offer node when it first runs;
//  checkRewarded1  hides its ten frames (`marco`) and their thirty video buttons, and makes the
//                  buttons non-interactive, when it first runs;
//  checkRewarded2  shows its three video buttons non-interactive, paints the solution-count
//                  button green-grey (85, 163, 112 of 255) and its number text mid-grey, when it
//                  first runs;
//  CheckOrvaAds    the same for its two video buttons and two solution counts, every time it is
//                  activated;
//  checkRewarded   holds fields only.
// A null node in a slot is skipped.
#pragma once

#include <array>
#include <string>

#include "platform/behaviour.h"
#include "platform/ui.h"

namespace ads {

// The colours the panels paint their solution counts with.
inline constexpr platform::Color kSolutionButtonColor{85.0f / 255.0f, 163.0f / 255.0f, 112.0f / 255.0f, 1};
inline constexpr platform::Color kSolutionNumberColor{0.5f, 0.5f, 0.5f, 1};

class checkRewarded0 : public platform::Behaviour {
public:
    platform::Node* offer = nullptr;
    void onFirstRun() override;
};

class checkRewarded1 : public platform::Behaviour {
public:
    static constexpr int kFrames = 10;
    std::array<platform::Node*, kFrames> marco{};
    std::array<platform::Button*, kFrames> rewOrva{};
    std::array<platform::Button*, kFrames> rewAdmob{};
    std::array<platform::Button*, kFrames> rewAdcol{};
    std::array<platform::Node*, kFrames> animators{};    // frame animators (configured, not driven here)
    std::array<platform::Text*, kFrames> debugLabels{};  // debug text labels (configured, not driven here)
    void onFirstRun() override;
};

class checkRewarded2 : public platform::Behaviour {
public:
    platform::Button* rewOrva = nullptr;
    platform::Button* rewAdmob = nullptr;
    platform::Button* rewAdcol = nullptr;
    platform::Button* botonNumSol = nullptr;
    platform::Text* numSol = nullptr;
    void onFirstRun() override;
};

class CheckOrvaAds : public platform::Behaviour {
public:
    platform::Button* rewardedVButtonOrva = nullptr;
    platform::Button* rewardedVButtonAdmob = nullptr;
    platform::Button* botonNumSol1 = nullptr;
    platform::Button* botonNumSol2 = nullptr;
    platform::Text* numSol1 = nullptr;
    platform::Text* numSol2 = nullptr;
    void onActivated() override;
};

class checkRewarded : public platform::Behaviour {
public:
    int numSoluciones = 0;      // solutions the offers would have granted
    bool videoDisponible = false;  // a network reported a ready video
};

}  // namespace ads
