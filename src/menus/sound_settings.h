// The settings panel's sound controls: the two volume sliders (UIManagerOptScript), the mute
// toggles next to them (SwitchSound), value labels (SliderValueToText) and the click of every
// button that carries SoundFx.
//
// Sliders store their value under "Conf_music" / "Conf_sound" on every change and have the sound
// handler apply it; a toggle flips its slider between 0 and 1 (a value within 0.0001 of 0 counts
// as 0) and shows its strike icon exactly while the slider is at 0.
#pragma once

#include <string>
#include <string_view>

#include "platform/behaviour.h"

namespace platform {
class Slider;
class Text;
class Button;
}  // namespace platform

namespace menus {

// A value within this distance of 0 counts as muted.
inline constexpr float kMuteEpsilon = 0.0001f;
constexpr bool isMuted(float v) {
    return (v < 0 ? -v : v) < kMuteEpsilon;
}

// The slider value as a label: rounded to two decimals, halves to the even neighbour, without
// trailing zeros ("0.12" for 1/8, "0.33" for 1/3, "1" for 1).
std::string sliderValueText(float value);

class UIManagerOptScript : public platform::Behaviour {
public:
    platform::Slider* volumen1 = nullptr;  // music
    platform::Slider* volumen2 = nullptr;  // effects
    float valor1 = 1;
    float valor2 = 1;

    // Sets both sliders from the store (1 when unset), without storing anything back, and binds
    // their change events.
    void onFirstRun() override;
    void volumenMusicChanged();
    void volumenSoundChanged();
    bool callOperation(std::string_view name, const platform::OpArg& arg) override;
};

class SwitchSound : public platform::Behaviour {
public:
    platform::Slider* slider = nullptr;
    platform::Node* strike = nullptr;
    // The toggle's button; the Button on this node when not set.
    platform::Button* button = nullptr;

    void onFirstRun() override;
    void OnClick();
    void OnSliderChange();
    bool callOperation(std::string_view name, const platform::OpArg& arg) override;
};

// Plays slot 0 on every click of the Button on its node.
class SoundFx : public platform::Behaviour {
public:
    void onFirstRun() override;
};

class SliderValueToText : public platform::Behaviour {
public:
    platform::Text* text = nullptr;
    void onCreated() override;
    void SetText(const platform::Slider& slider);
};

}  // namespace menus
