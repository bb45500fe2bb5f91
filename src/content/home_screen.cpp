// The screen "Home": title, play button, the button bars (settings, quit; rating, sharing and the
// partner links), and the panels StartManager runs: worlds (ModeManager), the level grid, settings
// (volume sliders and mute toggles), rating, alert, quit question and the congratulation panel
// (filled by the completion screens when they add their behaviour to it).
//
// The screen "SelLevel1" is the level grid on a screen of its own, with a way back home.
#include <string>

#include "content/ads_content.h"
#include "content/game_flow.h"
#include "content/level_grid.h"
#include "content/menu_screens.h"
#include "content/registry.h"
#include "content/sound_clips.h"
#include "content/ui_style.h"
#include "flow/titles.h"
#include "menus/sharing.h"
#include "content/colour_blind.h"
#include "menus/sound_settings.h"
#include "menus/start_manager.h"
#include "platform/ui.h"
#include "state/level_state.h"
#include "state/prefs_keys.h"
#include "state/worlds.h"

namespace content {

namespace {

using platform::Node;
using platform::Vec2;
namespace palette = style::palette;
using style::Icon;
using style::Tone;

// Runs `fn` on a click of `b` while `owner` lives.
template <class Fn>
void onClick(platform::Button& b, const platform::Behaviour& owner, Fn fn) {
    // The token is captured by value because the listener stays on the button and may outlive
    // `owner`. Checking it first keeps `fn` from touching raw pointers it captured, which are
    // mostly `owner` itself or nodes of the same screen.
    auto life = owner.lifeToken();
    b.onClick.addListener([life, fn] {
        if (!life.expired()) fn();
    });
}

// A full-screen panel: a dimmer that blocks presses, holding a centred card. Starts hidden.
struct Panel {
    // The dimmer. Listeners switch this node and leave `card` alone: the card is its child, so the
    // shade and the card come and go together.
    Node* root;
    Node* card;
};
// Makes the empty shell; the matching build function fills `card` afterwards. `cardSize` is not
// kept in the result, so builders that need it repeat the numbers, and both places must change
// together.
Panel modal(Node& parent, const std::string& name, Vec2 cardSize) {
    auto& dim = style::dimmer(parent, name);
    auto& card = style::card(dim.node(), "Card", {0.5f, 0.5f}, {0, 0}, cardSize);
    keepCentredBelowAdBanner(card.node());
    dim.node().setActive(false);
    return {&dim.node(), &card.node()};
}

// The card's heading; `shift` moves it aside for a close button at the card's corner.
void heading(Node& card, Vec2 cardSize, const std::string& text, float shift = 0) {
    // The text box is 190 units narrower than the card, 95 free on each side when centred. The
    // world panel's shift of -14 makes that 109 on the right, where its 84-unit close button sits
    // 24 in from the corner.
    style::text(card, "Heading", text, {0.5f, 1}, {shift, -34}, {cardSize.x - 190, 90}, 44, palette::kInk);
}

// What the build functions hand to one another. It is a local of buildHome and gone once the
// screen is built, so click handlers must copy the pointers they need and not capture the struct.
struct Home {
    menus::StartManager* sm = nullptr;
    Node* root = nullptr;
    Vec2 area;
    bool portrait = true;
    // Null until buildAlert sets it; buildModes copies the pointer, so it has to run later.
    platform::Text* alertText = nullptr;
};

void buildTitle(Home& h) {
    // A fraction of the screen height. Title, tagline and drops share this anchor and differ only
    // in their offsets, so changing it moves the whole group.
    float titleY = h.portrait ? 0.74f : 0.70f;
    style::title(*h.root, "ACEQUIA", {0.5f, titleY}, {0, 0}, h.portrait ? 120.0f : 112.0f);
    style::text(*h.root, "Tagline", "Bring every colour home", {0.5f, titleY}, {0, -96}, {640, 60}, style::kBodySize,
                {1, 1, 1, 0.85f}, true);
    // Four drops in the water colours.
    const platform::Color drops[4] = {{0.25f, 0.62f, 0.98f, 1}, {0.95f, 0.36f, 0.33f, 1}, {0.42f, 0.82f, 0.38f, 1},
                                      {1.0f, 0.80f, 0.25f, 1}};
    // Subtracting 1.5 centres the row of four: the offsets come out as -111, -37, 37 and 111.
    for (int i = 0; i < 4; ++i)
        style::icon(*h.root, "Drop" + std::to_string(i + 1), Icon::Drop, {0.5f, titleY}, {(i - 1.5f) * 74, 118}, 64,
                    drops[i]);
}

// The bottom bar (settings, quit) and the left bar (rate, share, partner links).
void buildBars(Home& h, Panel rate) {
    // Needs `h.sm` to be set. It also records the settings button in StartManager, which
    // buildSettings reads back later to attach the click.
    menus::StartManager* sm = h.sm;
    platform::Runtime& rt = h.root->runtime();
    Node& bottom = rt.createNode("bottom", h.root);
    bottom.add<platform::RectTransform>().place({0.5f, 0}, {0, 36}, {h.area.x, 130});
    auto& settings = style::iconButton(bottom, "SettingsButton", {0.5f, 0.5f}, {-80, 0}, Icon::Settings, Tone::Primary);
    auto& quit = style::iconButton(bottom, "ExitButton", {0.5f, 0.5f}, {80, 0}, Icon::Exit, Tone::Danger);
    sm->SettingsButton = &settings.node();
    // The quit question is opened through StartManager, not by switching the panel here. OffButton
    // goes with opening a panel from the bars; the handlers that close those panels call OnButton.
    onClick(quit, *sm, [sm] {
        sm->OffButton();
        sm->botonExitDown();
    });
    sm->bottom = &bottom;

    Node& left = rt.createNode("left", h.root);
    left.add<platform::RectTransform>().place({0, 1}, {24, -24}, {130, 520});
    keepBelowAdBanner(left);
    auto& rateButton = style::iconButton(left, "RateButton", {0.5f, 1}, {0, 0}, Icon::Rate, Tone::Accent, 100);
    Node* ratePanel = rate.root;
    onClick(rateButton, *sm, [sm, ratePanel] {
        sm->OffButton();
        ratePanel->setActive(true);
    });
    auto& share = style::iconButton(left, "ShareButton", {0.5f, 1}, {0, -124}, Icon::Share, Tone::Confirm, 100);
    share.node().add<menus::ShareReview>().shareType = menus::ShareType::text;
    // The next free slot in the left bar, 124 units a step (a 100-unit button and a gap of 24).
    // With a portal link the portal takes -248 and the promotions start at -372; without one they
    // start at -248.
    float y = -248;
    if (!MenuLinks::portalUrl.empty()) {
        auto& portal = style::iconButton(left, "PortalButton", {0.5f, 1}, {0, y}, Icon::Play, Tone::Primary, 100);
        auto& gz = portal.node().add<menus::Gamezopid>();
        std::string url = MenuLinks::portalUrl;
        // The handler refers to `gz` directly, which is sound because `gz` is also the owner whose
        // token is checked. The address is copied at build time, so later changes to MenuLinks do
        // not reach this button.
        onClick(portal, gz, [&gz, url] { gz.passData(url); });
        y -= 124;
    }
    if (!MenuLinks::promotions.empty()) {
        // Exists only when there are promotions, but then the number of buttons is fixed by
        // kPromotionButtons, not by the length of the list.
        auto& strip = left.add<menus::RandomAdsDisplay>();
        strip.AlldataInfo = MenuLinks::promotions;
        for (int i = 0; i < MenuLinks::kPromotionButtons; ++i, y -= 124) {
            auto& b = style::iconButton(left, "Promo" + std::to_string(i + 1), {0.5f, 1}, {0, y}, Icon::Star,
                                        Tone::Neutral, 100);
            strip.AllButton.push_back(&b.node());
            auto* s = &strip;
            // passData is given a number counted from 1, so the button at index 0 in AllButton
            // sends 1, matching its name "Promo1".
            onClick(b, strip, [s, i] { s->passData(i + 1); });
        }
    }
    sm->left = &left;
}

// World buttons: a locked one explains itself on the alert panel.
void buildModes(Home& h, Panel mode, Panel levels, Panel alert) {
    // Call after buildAlert: a locked world writes through `h.alertText` without testing it for
    // null.
    menus::StartManager* sm = h.sm;
    Vec2 size{600, h.portrait ? 760.0f : 640.0f};
    heading(*mode.card, size, "CHOOSE A WORLD", -14);
    auto& mm = mode.root->add<state::ModeManager>();
    mm.levels = levels.root;
    auto& close = style::iconButton(*mode.card, "CloseModes", {1, 1}, {-24, -24}, Icon::Close, Tone::Neutral, 84);
    Node* modeRoot = mode.root;
    onClick(close, mm, [modeRoot] { modeRoot->setActive(false); });

    // Both tables are indexed by world, so they need an entry for each of kWorldCount. The 20 is
    // only wording, here and in the alert; this function does not check any progress.
    const char* subtitles[3] = {"50 levels to begin with", "Complete 20 EASY levels", "Complete 20 MEDIUM levels"};
    const Tone tones[3] = {Tone::Confirm, Tone::Primary, Tone::Danger};
    float spacing = h.portrait ? 190.0f : 158.0f, height = h.portrait ? 120.0f : 104.0f;
    for (int w = 0; w < state::kWorldCount; ++w) {
        std::string name(state::worldName(w));
        // In portrait the buttons hang at -140, -330 and -520. Each is 120 high with a 40-unit
        // note 4 below it, so the first note ends at -304, 26 units before the next button. A new
        // height or spacing must keep that room.
        Vec2 at{0, -140 - spacing * w};
        auto& b = style::button(*mode.card, "World" + name, {0.5f, 1}, at, name, tones[w], {480, height});
        style::text(*mode.card, "Note" + name, subtitles[w], {0.5f, 1}, {at.x, at.y - height - 4}, {480, 40}, 27,
                    palette::kInkSoft);
        auto* img = b.node().get<platform::Image>();
        // Stays null for the first world, which therefore can never be refused below.
        Node* badge = nullptr;
        if (w > 0) {
            // Locked until the lock badge is hidden (StartManager paints the picture white then).
            img->color = {0.62f, 0.64f, 0.68f, 1};
            auto& lock = style::icon(b.node(), "Lock", Icon::Lock, {1, 0.5f}, {-56, 6}, 62, {1, 1, 1, 0.95f});
            badge = &lock.node();
            // StartManager has one lock and picture pair for world 1 and one for world 2. A
            // further world would fall into the else branch and replace the second pair.
            if (w == 1) {
                sm->mLock = badge;
                sm->pool = img;
            } else {
                sm->hLock = badge;
                sm->expert = img;
            }
        }
        Node* alertRoot = alert.root;
        platform::Text* alertText = h.alertText;
        // The world to finish first. The clamp keeps the index valid for world 0, whose own name
        // is then stored but never shown, since it has no badge.
        std::string prev(state::worldName(w - 1 < 0 ? 0 : w - 1));
        state::ModeManager* mmp = &mm;
        onClick(b, mm, [=] {
            // The badge is read at the click, not at build time, so a world unlocked after the
            // screen was built opens without rewiring. The badge's visibility is the only lock
            // state tested here.
            if (badge && badge->activeSelf()) {
                alertText->text = "Complete 20 " + prev + " levels\nto open " + name + ".";
                alertRoot->setActive(true);
                return;
            }
            // The world is chosen before its pack is passed on. Hiding the panel in between does
            // not remove `mmp`, which sits on the panel's root.
            mmp->SetWorld(w);
            modeRoot->setActive(false);
            mmp->botonPartDown(state::packOfWorld(w));
        });
    }
}

void buildLevels(Home& h, Panel levels, Panel mode) {
    // Must equal the size given to modal for "panelLevels", or the grid is laid out for a
    // different card.
    Vec2 size = h.portrait ? Vec2{680, 640} : Vec2{820, 600};
    buildLevelGrid(*levels.card, size, *levels.root);
    auto& back = style::iconButton(*levels.card, "BackToModes", {0, 1}, {24, -24}, Icon::Back,
                                   Tone::Neutral, 84);
    Node* lr = levels.root;
    Node* mr = mode.root;
    // Swaps one panel for the other. OnButton is not called, because the player is still inside
    // the panels and not back on the home screen.
    onClick(back, *h.sm, [lr, mr] {
        lr->setActive(false);
        mr->setActive(true);
    });
}

// One volume row: a mute toggle with its strike, the name over the slider, and the value label.
platform::Slider& volumeRow(Node& card, const char* name, const char* title, Icon icon, float y, float value) {
    // `y` is measured from the card's top and places the whole row: toggle at `y`, title 6 above,
    // slider and value 44 below. At -150 the slider lies at -194.
    auto& toggle = style::iconButton(card, std::string(name) + "Toggle", {0.5f, 1}, {-220, y}, icon, Tone::Primary, 100);
    auto& strike = style::icon(toggle.node(), "Strike", Icon::Strike, {0.5f, 0.5f}, {0, 4}, 90, palette::kClay);
    style::text(card, std::string(name) + "Label", title, {0.5f, 1}, {10, y + 6}, {300, 46}, 32, palette::kInkSoft, false,
                platform::TextAnchor::MiddleLeft);
    auto& slider = style::slider(card, std::string(name) + "Slider", {0.5f, 1}, {10, y - 44}, 310, value);
    auto& label = style::text(card, std::string(name) + "Value", menus::sliderValueText(value), {0.5f, 1},
                              {225, y - 44}, {100, 60}, style::kBodySize, palette::kInk);
    auto& valueText = label.node().add<menus::SliderValueToText>();
    valueText.text = &label;
    auto& sw = toggle.node().add<menus::SwitchSound>();
    sw.slider = &slider;
    sw.strike = &strike.node();
    // The slider's listener is not attached yet, so the strike's first state is set by hand from
    // the same stored value the slider starts with.
    strike.node().setActive(menus::isMuted(value));
    auto life = valueText.lifeToken();
    auto* vt = &valueText;
    auto* sl = &slider;
    // The passed value is ignored; SetText reads the slider itself. The token belongs to the value
    // label's behaviour, the one object here that the slider could outlive.
    slider.onValueChanged.addListener([vt, sl, life](float) {
        if (!life.expired()) vt->SetText(*sl);
    });
    return slider;
}

void buildSettings(Home& h, Panel settings) {
    Vec2 size{620, 720};
    heading(*settings.card, size, "SETTINGS");
    auto& prefs = h.root->runtime().prefs();
    // Read once while building, to give the sliders and strikes their starting positions.
    float music = state::keys::getMusicVolume(prefs), sound = state::keys::getSoundVolume(prefs);
    auto& m = volumeRow(*settings.card, "Music", "Music", Icon::Music, -150, music);
    auto& s = volumeRow(*settings.card, "Sound", "Sound effects", Icon::Sound, -300, sound);
    colourBlindRow(*settings.card, -450);
    // The order matters: `volumen1` is the music slider and `volumen2` the effects slider.
    auto& opt = settings.root->add<menus::UIManagerOptScript>();
    opt.volumen1 = &m;
    opt.volumen2 = &s;
    auto& done = style::button(*settings.card, "SettingsDone", {0.5f, 0}, {0, 40}, "DONE", Tone::Confirm, {300, 100});
    menus::StartManager* sm = h.sm;
    Node* root = settings.root;
    onClick(done, *sm, [sm, root] {
        sm->OnButton();
        root->setActive(false);
    });
    // The other half of the button made in buildBars, which must have run: neither SettingsButton
    // nor its Button is tested for null.
    onClick(*sm->SettingsButton->get<platform::Button>(), *sm, [sm, root] {
        sm->OffButton();
        root->setActive(true);
    });
}

void buildRate(Home& h, Panel rate) {
    Vec2 size{620, 620};
    heading(*rate.card, size, "ENJOYING ACEQUIA?");
    style::text(*rate.card, "RateText", "A few stars on the store keep\nthe water flowing.", {0.5f, 1}, {0, -160},
                {560, 110}, style::kBodySize, palette::kInkSoft);
    for (int i = 0; i < 5; ++i)
        style::icon(*rate.card, "RateStar" + std::to_string(i + 1), Icon::Star, {0.5f, 1}, {(i - 2) * 78.0f, -262}, 70,
                    palette::kSun);
    // `y` counts up from the card's bottom. LATER at 90 is 100 high and ends at 190, just under
    // RATE NOW at 200; the 64-unit refusal at 10 ends at 74.
    struct Choice {
        const char* name;
        const char* text;
        menus::ShareType type;
        Tone tone;
        float y;
    } choices[] = {{"RateNow", "RATE NOW", menus::ShareType::rate, Tone::Accent, 200},
                   {"RateLater", "LATER", menus::ShareType::later, Tone::Neutral, 90}};
    menus::StartManager* sm = h.sm;
    Node* root = rate.root;
    for (auto& c : choices) {
        auto& b = style::button(*rate.card, c.name, {0.5f, 0}, {0, c.y}, c.text, c.tone, {400, 100});
        b.node().add<menus::ShareReview>().shareType = c.type;
        // Closes the panel whichever choice is pressed; what the choice means is carried by the
        // ShareReview on the same button.
        onClick(b, *sm, [sm, root] {
            sm->OnButton();
            root->setActive(false);
        });
    }
    auto& never = style::button(*rate.card, "RateNever", {0.5f, 0}, {0, 10}, "No, thanks", Tone::Neutral, {260, 64});
    // Zero alpha hides the button's plate and leaves the words, so refusing looks quieter than the
    // other two choices.
    never.node().get<platform::Image>()->color = {1, 1, 1, 0};
    never.node().add<menus::ShareReview>().shareType = menus::ShareType::never;
    onClick(never, *sm, [sm, root] {
        sm->OnButton();
        root->setActive(false);
    });
}

void buildAlert(Home& h, Panel alert) {
    Vec2 size{580, 420};
    style::icon(*alert.card, "AlertLock", Icon::Lock, {0.5f, 1}, {0, -80}, 90, palette::kStone);
    // Starts empty; a click on a locked world fills it before showing the panel.
    h.alertText = &style::text(*alert.card, "AlertText", "", {0.5f, 0.5f}, {0, -10}, {520, 120}, style::kBodySize,
                               palette::kInk);
    auto& ok = style::button(*alert.card, "AlertOk", {0.5f, 0}, {0, 40}, "OK", Tone::Primary, {260, 100});
    Node* root = alert.root;
    // The world panel stays open beneath the alert, so closing it needs no OnButton.
    onClick(ok, *h.sm, [root] { root->setActive(false); });
    (void)size;
}

void buildExit(Home& h, Panel exit) {
    Vec2 size{600, 460};
    heading(*exit.card, size, "LEAVING SO SOON?");
    style::text(*exit.card, "ExitText", "Your progress is saved.", {0.5f, 1}, {0, -140}, {540, 60}, style::kBodySize,
                palette::kInkSoft);
    menus::StartManager* sm = h.sm;
    auto& yes = style::button(*exit.card, "ExitYes", {0.5f, 0}, {-140, 50}, "QUIT", Tone::Danger, {240, 110});
    auto& no = style::button(*exit.card, "ExitNo", {0.5f, 0}, {140, 50}, "STAY", Tone::Confirm, {240, 110});
    onClick(yes, *sm, [sm] { sm->botonCheckOkDown(); });
    // The panel is not hidden here; as with opening, that goes through StartManager, which holds
    // it as `panelExit`.
    onClick(no, *sm, [sm] {
        sm->OnButton();
        sm->botonCancelDown();
    });
}

// The congratulation for a finished world: the completion screens' behaviour decides whether it
// shows and with which message.
void buildCongratulation(Home& h, Panel panel) {
    // The middle star is larger and 20 units higher than its neighbours.
    for (int i = 0; i < 3; ++i)
        style::icon(*panel.card, "CongratsStar" + std::to_string(i + 1), Icon::Star, {0.5f, 1},
                    {(i - 1) * 96.0f, i == 1 ? -90.0f : -110.0f}, i == 1 ? 110.0f : 84.0f, palette::kSun);
    style::text(*panel.card, "CongratsTitle", "WELL DONE!", {0.5f, 1}, {0, -190}, {540, 80}, 50, palette::kInk);
    auto& msg = style::text(*panel.card, "CongratsText", "", {0.5f, 1}, {0, -275}, {540, 100}, style::kBodySize,
                            palette::kInkSoft);
    auto& ok = style::button(*panel.card, "CongratsOk", {0.5f, 0}, {0, 40}, "GREAT", Tone::Confirm, {300, 100});
    menus::StartManager* sm = h.sm;
    Node* root = panel.root;
    onClick(ok, *sm, [sm, root] {
        sm->OnButton();
        root->setActive(false);
    });
    // Attached to StartManager's node, which is active, and not to the panel, which starts hidden
    // and is only handed over as `congrats`.
    auto& c = h.sm->node().add<flow::Congratulation>();
    c.congrats = panel.root;
    c.msg = &msg;
}

// What every menu screen holds beside its own widgets: the persistent sound handler and dialog
// host (whose loading overlay covers a level launch), and the flow's links.
void addPersistent(platform::Runtime& rt) {
    addSoundHandler(rt);
    buildDialogHost(rt);
    wireFlowLinks(rt);
}

// Builds in dependency order: StartManager first, then the empty panels, since their builders
// refer to one another (worlds to levels and back), then the contents. Keep buildBars before
// buildSettings and buildAlert before buildModes; each pair passes a pointer on.
void buildHome(platform::Runtime& rt) {
    addPersistent(rt);
    addAdManager(rt);  // the run's ad manager, when this is the first screen to hold it
    Home h;
    h.area = style::referenceArea(rt);
    // A square area counts as landscape.
    h.portrait = h.area.y > h.area.x;
    auto& canvas = style::canvas(rt, "CanvasHome");
    h.root = &canvas.node();
    style::backdrop(*h.root);
    h.sm = &rt.createNode("StartManager").add<menus::StartManager>();
    buildTitle(h);
    auto& play = style::iconTextButton(*h.root, "PlayButton", {0.5f, h.portrait ? 0.42f : 0.36f}, {0, 0}, Icon::Play,
                                       "PLAY", Tone::Accent, {420, 136});
    h.sm->PlayButton = &play.node();

    Panel rate = modal(*h.root, "panelRate", {620, 620});
    buildBars(h, rate);
    Panel mode = modal(*h.root, "panelMode", {600, h.portrait ? 760.0f : 640.0f});

    Panel levels = modal(*h.root, "panelLevels", h.portrait ? Vec2{680, 640} : Vec2{820, 600});
    Panel settings = modal(*h.root, "panelSetting", {620, 720});
    Panel alert = modal(*h.root, "panelAlert", {580, 420});
    Panel exit = modal(*h.root, "panelExit", {600, 460});
    Panel congratulation = modal(*h.root, "congratulationPanel", {600, 580});
    buildAlert(h, alert);
    buildModes(h, mode, levels, alert);
    buildLevels(h, levels, mode);
    buildSettings(h, settings);
    buildRate(h, rate);
    buildExit(h, exit);
    Node* modeRoot = mode.root;
    onClick(play, *h.sm, [modeRoot] { modeRoot->setActive(true); });

    menus::StartManager& sm = *h.sm;
    // StartManager's panel fields are filled only here, so nothing earlier in this function may
    // rely on them.
    sm.panelExit = exit.root;
    sm.panelSetting = settings.root;
    sm.panelRate = rate.root;
    sm.panelMode = mode.root;
    sm.panelLevels = levels.root;
    sm.panelAlert = alert.root;
    sm.congratulationPanel = congratulation.root;
    buildCongratulation(h, congratulation);
}

// Back key on the level-select screen: home.
class LevelSelectBack : public platform::Behaviour {
public:
    void onFrame() override {
        if (runtime().input().backDown()) runtime().loadScreen("Home");
    }
};

void buildLevelSelect(platform::Runtime& rt) {
    addPersistent(rt);
    Vec2 area = style::referenceArea(rt);
    auto& canvas = style::canvas(rt, "CanvasSelLevel");
    Node& root = canvas.node();
    style::backdrop(root);
    Node& host = rt.createNode("SelectLevel", &root);
    host.add<platform::RectTransform>().stretch();
    // Leaves a margin of 20 at the sides and 30 above and below, up to a cap. An area of 720 by
    // 1280 gives a card of 680 by 700.
    Vec2 size{std::min(area.x - 40, 860.0f), std::min(area.y - 60, 700.0f)};
    auto& card = style::card(host, "Card", {0.5f, 0.5f}, {0, 0}, size);
    buildLevelGrid(card.node(), size, host);
    auto& back = style::iconButton(card.node(), "BackHome", {0, 1}, {24, -24}, Icon::Home, Tone::Neutral, 84);
    // Handles the back key and also serves as the owner for the button's click, so both ways home
    // end with this screen.
    auto& lsb = host.add<LevelSelectBack>();
    onClick(back, lsb, [&rt = rt] { rt.loadScreen("Home"); });
}

}  // namespace

// Only stores the builders under their names; a screen is built when it is loaded. loadScreen
// finds them by these exact strings, so renaming one means changing its callers too.
void registerMenuScreens(platform::Runtime& rt) {
    rt.registerScreen("Home", buildHome);
    rt.registerScreen("SelLevel1", buildLevelSelect);
}

}  // namespace content
