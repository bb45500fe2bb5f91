// Rating, sharing and partner links.
#include "menus/sharing.h"

#include <algorithm>
#include <cctype>

#include "platform/host_services.h"
#include "platform/log.h"
#include "platform/runtime.h"
#include "platform/ui.h"
#include "state/prefs_keys.h"

namespace menus {

namespace {

// True for a non-empty text made of letters, digits and the characters in extra; storePageUrl()
// uses it to keep a "/", "?" or "&" in a setting from changing the address it builds.
bool plain(std::string_view s, std::string_view extra) {
    // The parameter is unsigned char because std::isalnum has undefined behaviour for negative
    // values, which a plain char can hold.
    return !s.empty() && std::all_of(s.begin(), s.end(), [&](unsigned char c) {
        return std::isalnum(c) || extra.find(static_cast<char>(c)) != std::string_view::npos;
    });
}

}  // namespace

std::string storePageUrl() {
    if (!plain(StoreSettings::storeHost, ".-") || !plain(StoreSettings::packageId, "._")) {
        platform::log::write("The store page address is not set up: host \"" + StoreSettings::storeHost +
                             "\", package \"" + StoreSettings::packageId + "\".");
        return {};
    }
    return "https://" + StoreSettings::storeHost + "/store/apps/details?id=" + StoreSettings::packageId + "&hl=en";
}

// --- CustomTabs ---

void CustomTabs::LaunchURL(platform::Runtime& rt, std::string_view url) {
    if (!platform::isWebAddress(url)) {
        platform::log::write("Refused to open \"" + std::string(url) + "\": only http and https addresses are opened.");
        return;
    }
    // This message stands when no opener is set, and also when an opener fails without writing a
    // reason.
    std::string error = "No browser tab is available.";
    if (tabOpener && tabOpener(url, &error)) {
        platform::log::write("Launched URL");
        platform::log::write("Launched URL");
        return;
    }
    platform::log::write(error);
    if (rt.host().openUrl) rt.host().openUrl(url);
}

// --- ShareReview ---

void ShareReview::onFirstRun() {
    auto* b = node().get<platform::Button>();
    if (!b) return;
    // The button keeps this listener, which captures this, so the token is checked before a member
    // is read. shareType is read at the click, so a kind changed after binding still counts.
    auto life = lifeToken();
    b->onClick.addListener([this, life] {
        if (life.expired()) return;
        switch (shareType) {
            case ShareType::text: ShareText(); break;
            case ShareType::rate: Rate(); break;
            case ShareType::later: Later(); break;
            case ShareType::never: Never(); break;
        }
    });
}

void ShareReview::ShareText() {
    std::string url = storePageUrl();
    if (url.empty()) return;
    std::string text = ShareMessage + " " + url;
    if (runtime().host().share) runtime().host().share(text);
}

void ShareReview::Rate() {
    auto& prefs = runtime().prefs();
    // The answer is stored before the address is built, so it counts even when no page can be
    // opened. A count of 1 becomes 4, and 4 becomes 6.
    state::keys::setRateCount(prefs, rateCountAfterRate(state::keys::getRateCount(prefs)));
    std::string url = storePageUrl();
    if (!url.empty() && runtime().host().openUrl) runtime().host().openUrl(url);
}

void ShareReview::Later() {
    auto& prefs = runtime().prefs();
    // Counts up to 5 stay as they are and 6 becomes 5, so this answer never raises the count.
    state::keys::setRateCount(prefs, rateCountAfterLater(state::keys::getRateCount(prefs)));
}

void ShareReview::Never() {
    state::keys::setRateCount(runtime().prefs(), kRateCountNever);
}

bool ShareReview::callOperation(std::string_view name, const platform::OpArg& arg) {
    return platform::dispatch(this, name, arg,
                              {{"ShareText", &ShareReview::ShareText},
                               {"Rate", &ShareReview::Rate},
                               {"Later", &ShareReview::Later},
                               {"Never", &ShareReview::Never}});
}

// --- RandomAdsDisplay ---

std::mt19937& RandomAdsDisplay::random() {
    static std::mt19937 gen(0x5eed);
    return gen;
}

void RandomAdsDisplay::onFirstRun() {
    InsetredSprite.clear();
    InsertedUrl.clear();
    randomList.clear();
    for (std::size_t i = 0; i < AllButton.size(); ++i) {
        // With 5 buttons and 3 entries, the first 3 rounds draw and the last 2 buttons are hidden.
        // A null button below the entry count still takes a draw, so list and button positions
        // stay aligned.
        if (i < AlldataInfo.size()) {
            insertNumber();
        } else if (AllButton[i]) {
            // No distinct entry is left for this button: it is not shown.
            AllButton[i]->setActive(false);
        }
    }
    Insertdata();
}

void RandomAdsDisplay::insertNumber() {
    // Without this check the loop below would not end once every position is taken, and an empty
    // list would give the distribution an upper bound of -1.
    if (randomList.size() >= AlldataInfo.size()) return;
    std::uniform_int_distribution<int> pick(0, static_cast<int>(AlldataInfo.size()) - 1);
    // Draws again until the position is new: with 3 entries and randomList {2, 0}, it repeats
    // until 1 comes up.
    do {
        MyNumber = pick(random());
    } while (std::find(randomList.begin(), randomList.end(), MyNumber) != randomList.end());
    randomList.push_back(MyNumber);
}

// Turns the drawn positions into what the buttons show. With randomList {2, 0}, button 0 gets the
// icon of entry 2 and InsertedUrl[0] its address, the pairing passData() relies on.
void RandomAdsDisplay::Insertdata() {
    for (std::size_t i = 0; i < randomList.size() && i < AllButton.size(); ++i) {
        int pos = randomList[i];
        platform::log::write("random data is:" + std::to_string(pos));
        InsetredSprite.push_back(AlldataInfo[pos].AllIcondata);
        InsertedUrl.push_back(AlldataInfo[pos].AllUrlData);
        if (AllButton[i])
            if (auto* img = AllButton[i]->get<platform::Image>()) img->sprite = AlldataInfo[pos].AllIcondata;
    }
}

void RandomAdsDisplay::passData(int data) {
    platform::log::write("data is here:=" + std::to_string(data - 1));
    // Checked before data - 1 is used as an index: with 3 addresses, 1 to 3 are accepted, while 0
    // and 4 end in the log line.
    if (data < 1 || data > static_cast<int>(InsertedUrl.size())) {
        platform::log::write("No page for button " + std::to_string(data) + ".");
        return;
    }
    CustomTabs::LaunchURL(runtime(), InsertedUrl[data - 1]);
}

bool RandomAdsDisplay::callOperation(std::string_view name, const platform::OpArg& arg) {
    return platform::dispatch(this, name, arg,
                              {{"passData", &RandomAdsDisplay::passData},
                               {"insertNumber", &RandomAdsDisplay::insertNumber},
                               {"Insertdata", &RandomAdsDisplay::Insertdata}});
}

// --- Gamezopid ---

void Gamezopid::passData(std::string data) {
    CustomTabs::LaunchURL(runtime(), data);
}

bool Gamezopid::callOperation(std::string_view name, const platform::OpArg& arg) {
    return platform::dispatch(this, name, arg, {{"passData", &Gamezopid::passData}});
}

}  // namespace menus
