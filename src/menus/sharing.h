// Rating, sharing and partner links: the share/rate/later/never buttons (ShareReview) with the
// "rate_count" rules, the store page address, the cross-promotion strip (RandomAdsDisplay), the
// partner web-games portal button (Gamezopid) and the page opener (CustomTabs).
//
// Pages open through the runtime's host services: an in-app browser tab when the front end has
// one (CustomTabs::tabOpener), else the default handler (Runtime::Host::openUrl). Only http and
// https addresses are ever opened (platform::isWebAddress); anything else is a log line.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/behaviour.h"

namespace platform {
struct Sprite;
class Runtime;
}  // namespace platform

namespace menus {

// Settings of the store page and the share text (not secrets; a build may change them).
struct StoreSettings {
    static inline std::string storeHost = "play.google.com";
    static inline std::string packageId = "com.acequia.puzzle";
    static inline std::string productName = "Acequia";
};

// "https://" + host + "/store/apps/details?id=" + package + "&hl=en"; empty (and a log line)
// when the host or the package identifier holds characters outside their plain forms.
std::string storePageUrl();

// "rate_count" after each answer: Rate adds 3 capped at 6, Later caps at 5, Never sets 6.
constexpr int rateCountAfterRate(int count) {
    return count + 3 < 6 ? count + 3 : 6;
}
constexpr int rateCountAfterLater(int count) {
    return count < 5 ? count : 5;
}
inline constexpr int kRateCountNever = 6;

class CustomTabs {
public:
    // Opens `url` in a browser tab over the game; false with a reason when no tab can be shown.
    // Set by a front end that has such tabs; empty on the desktop.
    static inline std::function<bool(std::string_view url, std::string* error)> tabOpener;
    // The tab when possible ("Launched URL" twice in the log); otherwise the failure's message goes
    // to the log and the default handler opens the page.
    static void LaunchURL(platform::Runtime& rt, std::string_view url);
};

enum class ShareType { text = 0, rate = 1, later = 2, never = 3 };

class ShareReview : public platform::Behaviour {
public:
    std::string ShareMessage = "Download here ";
    ShareType shareType = ShareType::text;

    // Binds the button on its node to the operation of its kind.
    void onFirstRun() override;
    void ShareText();
    void Rate();
    void Later();
    void Never();
    bool callOperation(std::string_view name, const platform::OpArg& arg) override;
};

struct spriteAndUrlData {
    std::shared_ptr<platform::Sprite> AllIcondata;
    std::string AllUrlData;
};

class RandomAdsDisplay : public platform::Behaviour {
public:
    // The draw's generator: one per run, seeded once (headless runs stay deterministic).
    static std::mt19937& random();

    std::vector<platform::Node*> AllButton;
    std::vector<spriteAndUrlData> AlldataInfo;
    std::vector<std::shared_ptr<platform::Sprite>> InsetredSprite;
    std::vector<std::string> InsertedUrl;
    std::vector<int> randomList;
    int MyNumber = -1;

    // Draws one entry per button (buttons beyond the number of entries are hidden), then fills them.
    void onFirstRun() override;
    // Draws a position not yet in randomList and appends it (nothing when every entry is taken).
    void insertNumber();
    void Insertdata();
    // Opens the page of button `data` (counted from 1).
    void passData(int data);
    bool callOperation(std::string_view name, const platform::OpArg& arg) override;
};

class Gamezopid : public platform::Behaviour {
public:
    void passData(std::string data);
    bool callOperation(std::string_view name, const platform::OpArg& arg) override;
};

}  // namespace menus
