// The run's ad services, the ad manager of the screens and the ads a player sees (drawn from the
// simulated network's state at the end of every frame).
#include "content/ads_content.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "ads/manager.h"
#include "content/ui_style.h"
#include "platform/ad_network_sim.h"
#include "platform/files.h"
#include "platform/ui.h"

namespace content {

namespace {

using platform::AdFormat;
using platform::Color;
using platform::Node;
using platform::SimulatedAdNetwork;
using platform::Vec2;
namespace palette = style::palette;

constexpr int kAdCanvasOrder = 1000;      // over every panel of the game
constexpr float kBannerHeight = 100;      // reference units: a 50-point banner on a phone
constexpr Vec2 kBannerCreative{640, 80};
constexpr Vec2 kMRecSize{600, 500};

// The face colour of a network's creatives, so ads from different networks look different.
Color networkColor(const std::string& name) {
    static const Color kFaces[] = {{0.93f, 0.42f, 0.24f, 1}, {0.30f, 0.55f, 0.93f, 1}, {0.36f, 0.70f, 0.42f, 1},
                                   {0.62f, 0.40f, 0.85f, 1}};
    // The hash runs in unsigned arithmetic, so a long name wraps without harm, and the same name
    // gets the same face on each call. For "ab": 97 * 31 + 98 = 3105, and 3105 % 4 = 1 picks the
    // second colour. An empty name leaves 0 and picks the first.
    unsigned h = 0;
    for (char c : name) h = h * 31 + static_cast<unsigned char>(c);
    return kFaces[h % 4];
}

// The refresh functions call this each frame, so the node is touched only when its state really
// changes.
void setActive(Node& n, bool on) {
    if (n.activeSelf() != on) n.setActive(on);
}

void setText(platform::Text& t, const std::string& value) {
    if (t.text != value) t.text = value;
}

Node& stretched(Node& parent, std::string name, Color color) {
    Node& n = parent.runtime().createNode(std::move(name), &parent);
    n.add<platform::RectTransform>().stretch();
    n.add<platform::Image>().color = color;
    return n;
}

// The widgets of the ads on screen and what fills them from the network each frame.
class AdViews {
public:
    // The button listeners made in build() capture this object's address, so it must not be copied
    // or moved once constructed. AdGate holds it by value and is itself kept behind a unique_ptr.
    AdViews(platform::Runtime& rt, SimulatedAdNetwork& network) : rt_(rt), network_(network) { build(); }

    void refresh();
    platform::Canvas& canvas() const { return *canvas_; }
    // Reads the widget, not the network, so the answer is the one from the last refresh(): a
    // banner that loads during a frame counts as shown only after that frame's end.
    bool bannerShown() const { return banner_ && banner_->activeSelf(); }

private:
    void build();
    void buildFullscreen(Node& root);
    void buildBanner(Node& root);
    void buildMRec(Node& root);
    void refreshFullscreen();
    void refreshView(AdFormat format, Node& node, platform::Text& label, platform::Image& face);

    platform::Runtime& rt_;
    SimulatedAdNetwork& network_;
    platform::Canvas* canvas_ = nullptr;
    // From here on the fields are borrowed pointers to widgets under the canvas. build() fills
    // them once in the constructor, and the refresh functions dereference them without a null
    // check.
    Node* screen_ = nullptr;
    Node* close_ = nullptr;
    Node* countdown_ = nullptr;
    platform::Text* countdownText_ = nullptr;
    platform::Text* networkText_ = nullptr;
    platform::Text* headline_ = nullptr;
    platform::Text* status_ = nullptr;
    platform::Image* creative_ = nullptr;
    Node* body_ = nullptr;
    Node* play_ = nullptr;
    Node* progress_ = nullptr;
    platform::RectTransform* progressFill_ = nullptr;
    Node* banner_ = nullptr;
    platform::Text* bannerText_ = nullptr;
    platform::Image* bannerFace_ = nullptr;
    Node* mrec_ = nullptr;
    platform::Text* mrecText_ = nullptr;
    platform::Image* mrecFace_ = nullptr;
};

void AdViews::build() {
    canvas_ = &style::canvas(rt_, "AdViews", kAdCanvasOrder);
    Node& root = canvas_->node();
    // The widget pointers are used in each frame for as long as the gate lives, so the canvas has
    // to outlast the screen during which it was built.
    rt_.makePersistent(root);
    buildBanner(root);
    buildMRec(root);
    buildFullscreen(root);
}

void AdViews::buildFullscreen(Node& root) {
    screen_ = &stretched(root, "AdScreen", {0.03f, 0.04f, 0.07f, 1});
    screen_->get<platform::Image>()->blocksPointer = true;
    Node& s = *screen_;
    // The creative: a card in the network's colour with a headline and a call to action.
    creative_ = &style::card(s, "AdCreative", {0.5f, 0.5f}, {0, 10}, {600, 470}, palette::kCard);
    Node& c = creative_->node();
    headline_ = &style::text(c, "AdHeadline", "", {0.5f, 1}, {0, -40}, {540, 150}, 50, palette::kWhite, true);
    body_ = &style::text(c, "AdBody", "This is a test ad from the simulated network.", {0.5f, 0.5f}, {0, 10},
                         {520, 110}, 30, palette::kWhite).node();
    // The play icon and the body text share the middle of the card; refreshFullscreen() shows the
    // icon for a video and the text for an interstitial, never both.
    play_ = &style::icon(c, "AdPlay", style::Icon::Play, {0.5f, 0.5f}, {8, 16}, 120).node();
    auto& cta = style::button(c, "AdCallToAction", {0.5f, 0}, {0, 40}, "LEARN MORE", style::Tone::Accent, {360, 100});
    cta.onClick.addListener([this] { network_.clickShowing(); });
    // The top bar: "Ad" badge, the network's name, the countdown or the close control.
    style::card(s, "AdBadge", {0, 1}, {24, -28}, {72, 44}, palette::kSun);
    // The badge's text goes into the card made by the call just above, found as the last child of
    // the screen. Creating another child of the screen between the two calls would put the text in
    // the wrong node.
    style::text(*s.children().back(), "AdBadgeText", "Ad", {0.5f, 0.5f}, {0, 0}, {72, 44}, 28, palette::kInk);
    networkText_ = &style::text(s, "AdNetwork", "", {0, 1}, {112, -28}, {420, 44}, 30, palette::kWhite, false,
                                platform::TextAnchor::MiddleLeft);
    status_ = &style::text(s, "AdStatus", "", {0.5f, 0}, {0, 34}, {400, 44}, 32, palette::kSun);
    // The countdown takes the same corner, offset and size as the close button below.
    // refreshFullscreen() keeps exactly one of them active, so they don't overlap.
    countdown_ = &style::card(s, "AdCountdown", {1, 1}, {-24, -20}, {84, 84}, {0.18f, 0.2f, 0.26f, 1}).node();
    countdownText_ = &style::text(*countdown_, "AdCountdownText", "", {0.5f, 0.5f}, {0, 0}, {84, 84}, 40, palette::kWhite);
    auto& close = style::iconButton(s, "AdClose", {1, 1}, {-24, -20}, style::Icon::Close, style::Tone::Neutral, 84);
    close.onClick.addListener([this] { network_.closeShowing(); });
    close_ = &close.node();
    // The video's progress along the bottom edge.
    progress_ = &rt_.createNode("AdProgress", &s);
    auto& track = progress_->add<platform::RectTransform>();
    track.anchorMin = {0, 0};
    track.anchorMax = {1, 0};
    track.pivot = {0.5f, 0};
    track.sizeDelta = {0, 14};
    progress_->add<platform::Image>().color = {1, 1, 1, 0.2f};
    // The fill starts stretched over the whole track; refreshFullscreen() then moves only its
    // right anchor to show how far the ad has run.
    Node& fill = stretched(*progress_, "AdProgressFill", palette::kSun);
    progressFill_ = fill.get<platform::RectTransform>();
    setActive(s, false);
}

void AdViews::buildBanner(Node& root) {
    banner_ = &rt_.createNode("AdBanner", &root);
    auto& rect = banner_->add<platform::RectTransform>();
    rect.anchorMin = {0, 1};
    rect.anchorMax = {1, 1};
    rect.pivot = {0.5f, 1};
    rect.sizeDelta = {0, kBannerHeight};
    banner_->add<platform::Image>().color = {0, 0, 0, 1};
    // The 80-unit creative is centred in the 100-unit strip, which leaves 10 units of black above
    // and below it.
    bannerFace_ = &style::card(*banner_, "AdBannerCreative", {0.5f, 0.5f}, {0, 0}, kBannerCreative, palette::kCard);
    bannerText_ = &style::text(bannerFace_->node(), "AdBannerText", "", {0.5f, 0.5f}, {0, 0}, kBannerCreative - Vec2{24, 0},
                               28, palette::kWhite);
    setActive(*banner_, false);
}

void AdViews::buildMRec(Node& root) {
    mrecFace_ = &style::card(root, "AdMRec", {0.5f, 0}, {0, 20}, kMRecSize, palette::kCard);
    // The card is both the node that is switched on and off and the face that takes the network's
    // colour, unlike the banner, whose face is a child of its strip.
    mrec_ = &mrecFace_->node();
    mrecText_ = &style::text(*mrec_, "AdMRecText", "", {0.5f, 0.5f}, {0, 0}, kMRecSize - Vec2{40, 40}, 34, palette::kWhite);
    setActive(*mrec_, false);
}

void AdViews::refresh() {
    refreshFullscreen();
    refreshView(AdFormat::Banner, *banner_, *bannerText_, *bannerFace_);
    refreshView(AdFormat::MRec, *mrec_, *mrecText_, *mrecFace_);
}

void AdViews::refreshFullscreen() {
    // The pointer is fetched anew on each refresh and not kept, since it is null whenever no
    // full-screen ad is up. In that case the hidden widgets keep their last contents until the
    // next ad overwrites them.
    const SimulatedAdNetwork::Showing* ad = network_.showing();
    setActive(*screen_, ad != nullptr);
    if (!ad) return;
    // Every format other than the interstitial is presented as a rewarded video.
    const bool video = ad->format != AdFormat::Interstitial;
    const bool closable = network_.showingClosable();
    const double remaining = network_.showingRemaining();
    setText(*networkText_, ad->info.networkName);
    setText(*headline_, video ? "REWARDED VIDEO" : "SPONSORED");
    creative_->color = networkColor(ad->info.networkName);
    setActive(*close_, closable);
    setActive(*countdown_, !closable);
    // Rounds up so that a started second still counts: with closeAfter 5 and 3.2 s elapsed, 1.8 s
    // are left and "2" is shown. The lower bound of 0 keeps the number from going negative once
    // the time has passed.
    setText(*countdownText_, std::to_string(static_cast<int>(std::ceil(std::max(0.0, ad->closeAfter - network_.showingElapsed())))));
    if (video) {
        // This counts the network's remaining time, while the corner countdown counts to
        // closeAfter, so the two numbers can differ. 7.4 s remaining reads "Reward in 8 s".
        std::string status = ad->rewardPaid ? "Reward earned" : "Reward in " + std::to_string(static_cast<int>(std::ceil(remaining))) + " s";
        setText(*status_, status);
    } else {
        setText(*status_, "");
    }
    setActive(*progress_, video);
    setActive(*body_, !video);
    setActive(*play_, video);
    // The share of the ad already run, capped at 1: 6 s of 15 s gives 0.4. A duration of 0 counts
    // as finished, which avoids dividing by zero.
    const float done = ad->duration > 0 ? static_cast<float>(std::min(1.0, network_.showingElapsed() / ad->duration)) : 1.0f;
    progressFill_->anchorMax = {done, 1};
}

void AdViews::refreshView(AdFormat format, Node& node, platform::Text& label, platform::Image& face) {
    const SimulatedAdNetwork::View& v = network_.view(format);
    // All three flags are needed: a view that was asked to show but has not loaded stays hidden,
    // and so does a loaded one that was not asked for.
    const bool on = v.created && v.loaded && v.shown;
    setActive(node, on);
    if (!on) return;
    face.color = networkColor(v.networkName);
    setText(label, v.networkName + "  \xC2\xB7  Test ad  \xC2\xB7  Tap to learn more");
}

// Takes every press and key while a full-screen ad is up (after the widgets have had the
// pointer, so the ad's own controls work) and redraws the ads at the end of every frame.
class AdGate : public platform::System {
public:
    AdGate(platform::Runtime& rt, SimulatedAdNetwork& network) : rt_(rt), network_(network), views_(rt, network) {
        platform::UiSystem::of(rt);  // the widgets take the pointer first
        rt.addSystem(this);
    }
    // The runtime was given a raw pointer to this gate, so it must be taken off the system list
    // before the object goes away.
    ~AdGate() override { rt_.removeSystem(this); }
    void frameStart(platform::Runtime& rt) override {
        if (!network_.showing()) return;
        // The back key has to be read before withhold(), which takes this frame's input away from
        // the code that runs after it.
        if (rt.input().backDown()) network_.closeShowing();
        rt.input().withhold();
    }
    // Drawing from the network at the frame's end picks up whatever changed during the frame, such
    // as an ad the game has just started.
    void frameEnd(platform::Runtime&) override { views_.refresh(); }
    AdViews& views() { return views_; }

private:
    platform::Runtime& rt_;
    SimulatedAdNetwork& network_;
    AdViews views_;
};

// Keeps the run's ad services for the runtime's life.
class AdServicesHolder : public platform::Component {
public:
    AdServices services;
    // The same object as services.sdk, seen as its concrete type and not owned here; null when the
    // SDK is of another type.
    SimulatedAdNetwork* simulated = nullptr;
    std::unique_ptr<AdGate> gate;
    platform::Runtime* rt = nullptr;
    // The order matters. The gate goes first because it refers to the network that services owns;
    // then the SDK is taken off the runtime's system list; only after this body do the members
    // free the SDK itself.
    ~AdServicesHolder() override {
        gate.reset();
        if (auto* system = dynamic_cast<platform::System*>(services.sdk.get()); system && rt) rt->removeSystem(system);
    }
};

AdServicesHolder* holderOf(platform::Runtime& rt) { return rt.findFirst<AdServicesHolder>(); }

}  // namespace

void installAds(platform::Runtime& rt, AdServices services) {
    // On a repeated call the services passed in are simply destroyed on return, and the first set
    // stays in use.
    if (holderOf(rt)) return;
    Node& n = rt.createNode("AdServices");
    rt.makePersistent(n);
    auto& h = n.add<AdServicesHolder>();
    h.rt = &rt;
    h.services = std::move(services);
    // Uses the holder's copy because the parameter was emptied by the move above. An SDK that
    // isn't a System, or a null one, gives a null cast and is not registered.
    if (auto* system = dynamic_cast<platform::System*>(h.services.sdk.get())) rt.addSystem(system);
    h.simulated = dynamic_cast<SimulatedAdNetwork*>(h.services.sdk.get());
    if (h.simulated) h.gate = std::make_unique<AdGate>(rt, *h.simulated);
}

// Works in layers, where a later one overrides an earlier one: placeholders, settings text, the
// settings' network options, then the command line's. The runtime is first touched by installAds()
// at the end, so a failure on the way leaves it unchanged.
bool setUpAds(platform::Runtime& rt, const AdSetup& setup, std::string* error) {
    ads::AdSettings settings = ads::AdSettings::placeholders();
    if (setup.settingsText) {
        std::string why;
        auto parsed = ads::AdSettings::parse(*setup.settingsText, &why);
        if (!parsed) {
            if (error) *error = "ad settings: " + why;
            return false;
        }
        settings = std::move(*parsed);
    }
    platform::SimulatedAdConfig config;
    config.enabled = setup.onByDefault;
    std::string why;
    if (!platform::applySimulatedAdOptions(config, settings.SimulatedNetwork, &why)) {
        if (error) *error = "ad settings: SimulatedNetwork: " + why;
        return false;
    }
    if (!setup.options.empty()) {
        // Switched on before the options are applied, so that an option that turns ads off still
        // has the last word.
        config.enabled = true;
        if (!platform::applySimulatedAdOptions(config, setup.options, &why)) {
            if (error) *error = "--ads: " + why;
            return false;
        }
    }
    // Ads being off is a success, not an error; a caller that needs to know the outcome asks
    // adsInstalled().
    if (!config.enabled) return true;
    AdServices services;
    services.sdk = std::make_unique<SimulatedAdNetwork>(config);
    services.attribution = std::make_unique<platform::FileAttribution>(platform::files::dataDirectory());
    services.settings = std::move(settings);
    installAds(rt, std::move(services));
    return true;
}

bool adsInstalled(platform::Runtime& rt) { return holderOf(rt) != nullptr; }

void addAdManager(platform::Runtime& rt) {
    AdServicesHolder* h = holderOf(rt);
    if (!h) return;
    auto& m = rt.createNode("AdsLovingManager").add<ads::AdsLovingManager>();
    // The manager borrows both SDK pointers; the holder on its persistent node keeps owning them,
    // so they remain valid when the manager's screen goes away.
    m.sdk = h->services.sdk.get();
    m.attribution = h->services.attribution.get();
    m.settings = h->services.settings;
}

SimulatedAdNetwork* simulatedAdNetwork(platform::Runtime& rt) {
    AdServicesHolder* h = holderOf(rt);
    return h ? h->simulated : nullptr;
}

platform::AttributionSdk* attributionSdk(platform::Runtime& rt) {
    AdServicesHolder* h = holderOf(rt);
    return h ? h->services.attribution.get() : nullptr;
}

namespace {

// Keeps its widget below the banner: the widget's configured position, lowered by the banner's
// height (in the canvas's reference units) while the banner is shown.
class BelowAdBanner : public platform::Behaviour {
public:
    float share = 1;  // of the banner's height the widget moves down by

    // Each frame starts again from the stored base, so the shift never adds up: a base y of -170
    // gives -270 with the banner and -170 without it. Code that moves the widget after its first
    // late frame is overruled here.
    void onLateFrame() override {
        auto* rect = node().get<platform::RectTransform>();
        if (!rect) return;
        if (!base_) base_ = rect->anchoredPosition;
        // adBannerHeight() is in screen pixels and serves only as the test for a shown banner. The
        // shift itself uses kBannerHeight, in the reference units that anchoredPosition is
        // measured in.
        const float lower = adBannerHeight(runtime()) > 0 ? kBannerHeight * share : 0;
        rect->anchoredPosition = *base_ - Vec2{0, lower};
    }

private:
    std::optional<Vec2> base_;
};

}  // namespace

void keepBelowAdBanner(platform::Node& widget) { widget.add<BelowAdBanner>(); }
void keepCentredBelowAdBanner(platform::Node& widget) { widget.add<BelowAdBanner>().share = 0.5f; }

float adBannerHeight(platform::Runtime& rt) {
    AdServicesHolder* h = holderOf(rt);
    // The gate exists only with the simulated network, so any other SDK reports a height of 0
    // here.
    if (!h || !h->gate || !h->gate->views().bannerShown()) return 0;
    // Turns reference units into pixels: at a canvas scale of 1.5 the 100-unit banner takes 150
    // pixels.
    return kBannerHeight * h->gate->views().canvas().scaleFactor(rt.input().screenSize());
}

}  // namespace content
