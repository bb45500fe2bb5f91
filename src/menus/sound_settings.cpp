// Volume sliders, mute toggles, value labels and button clicks.
#include "menus/sound_settings.h"

#include <cfenv>
#include <cmath>
#include <cstdio>

#include "menus/audio_handler.h"
#include "platform/runtime.h"
#include "platform/ui.h"
#include "state/prefs_keys.h"

namespace menus {

std::string sliderValueText(float value) {
    // Round half to even at two decimals, on the value the slider holds.
    double hundredths = static_cast<double>(value) * 100.0;
    // nearbyint follows the current rounding mode, which by default sends halves to the even
    // neighbour: 0.125 gives 12.5, then 12, and 0.375 gives 37.5, then 38.
    double r = std::nearbyint(hundredths);
    // In another rounding mode the same result is worked out by hand: floor(12.5 + 0.5) is 13, a
    // tie that landed on an odd number, so it goes down to 12.
    if (std::fegetround() != FE_TONEAREST) {
        r = std::floor(hundredths + 0.5);
        if (r - hundredths == 0.5 && std::fmod(r, 2.0) != 0) r -= 1;
    }
    if (r == 0) r = 0;  // no "-0"
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", r / 100.0);
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    // Dropping zeros turns "0.50" into "0.5" and "1.00" into "1.", whose point goes here. The
    // point also stops the loop above, so "100.00" ends as "100".
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

// --- UIManagerOptScript ---

void UIManagerOptScript::onFirstRun() {
    auto& prefs = runtime().prefs();
    valor1 = state::keys::getMusicVolume(prefs);
    valor2 = state::keys::getSoundVolume(prefs);
    auto life = lifeToken();
    if (volumen1) {
        volumen1->setValueWithoutNotify(valor1);
        volumen1->onValueChanged.addListener([this, life](float) {
            if (!life.expired()) volumenMusicChanged();
        });
    }
    if (volumen2) {
        volumen2->setValueWithoutNotify(valor2);
        volumen2->onValueChanged.addListener([this, life](float) {
            if (!life.expired()) volumenSoundChanged();
        });
    }
}

void UIManagerOptScript::volumenMusicChanged() {
    if (!volumen1) return;
    valor1 = volumen1->value();
    // The value goes into the store before changedVolume(), which is passed no value of its own.
    state::keys::setMusicVolume(runtime().prefs(), valor1);
    AudioHandler::changedVolume();
}

void UIManagerOptScript::volumenSoundChanged() {
    if (!volumen2) return;
    valor2 = volumen2->value();
    state::keys::setSoundVolume(runtime().prefs(), valor2);
    AudioHandler::changedVolume();
}

bool UIManagerOptScript::callOperation(std::string_view name, const platform::OpArg& arg) {
    return platform::dispatch(this, name, arg,
                              {{"volumenMusicChanged", &UIManagerOptScript::volumenMusicChanged},
                               {"volumenSoundChanged", &UIManagerOptScript::volumenSoundChanged}});
}

// --- SwitchSound ---

void SwitchSound::onFirstRun() {
    if (!button) button = node().get<platform::Button>();
    auto life = lifeToken();
    if (button) button->onClick.addListener([this, life] {
        if (!life.expired()) OnClick();
    });
    if (slider) slider->onValueChanged.addListener([this, life](float) {
        if (!life.expired()) OnSliderChange();
    });
    // Binding a listener does not run it, so the strike icon is set once from the slider's present
    // value.
    OnSliderChange();
}

void SwitchSound::OnClick() {
    if (!slider) return;
    // The earlier volume is not remembered: 0.3 goes to 0, and the next click gives 1. setValue is
    // used, not setValueWithoutNotify, so that the slider's listeners store the new volume and
    // update the strike icon.
    slider->setValue(isMuted(slider->value()) ? 1.0f : 0.0f);
}

void SwitchSound::OnSliderChange() {
    if (slider && strike) strike->setActive(isMuted(slider->value()));
}

bool SwitchSound::callOperation(std::string_view name, const platform::OpArg& arg) {
    return platform::dispatch(this, name, arg,
                              {{"OnClick", &SwitchSound::OnClick}, {"OnSliderChange", &SwitchSound::OnSliderChange}});
}

// --- SoundFx ---

void SoundFx::onFirstRun() {
    // The listener captures nothing of this object, so it needs no life token.
    if (auto* b = node().get<platform::Button>()) b->onClick.addListener([] { AudioHandler::play(kSlotClick); });
}

// --- SliderValueToText ---

void SliderValueToText::onCreated() {
    // A label configured beforehand is kept; the Text on this node is the fallback.
    if (!text) text = node().get<platform::Text>();
}

void SliderValueToText::SetText(const platform::Slider& slider) {
    if (text) text->text = sliderValueText(slider.value());
}

}  // namespace menus
