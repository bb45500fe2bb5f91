// Widgets without any drawing back end: layout, hit testing, pointer consumption, hidden panels,
// interactable flags, sliders, operation listeners, text layout and the widget draw list.
#include "platform/ui.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "platform/log.h"
#include "platform/resources.h"
#include "platform/runtime.h"
#include "platform/ui_build.h"
#include "platform/ui_font.h"

using namespace platform;

namespace {

// Scales such as 1280 / 720 have no exact float value, so edges are compared within a hundredth of
// a pixel.
void expectRect(const Rect& got, const Rect& want) {
    EXPECT_NEAR(got.x, want.x, 0.01f);
    EXPECT_NEAR(got.y, want.y, 0.01f);
    EXPECT_NEAR(got.w, want.w, 0.01f);
    EXPECT_NEAR(got.h, want.h, 0.01f);
}

// Rects are in screen pixels with the origin at the bottom left. Position and size are in
// reference units, and match chooses the scale: 0 takes the width ratio, 1 the height ratio.
struct LayoutCase {
    const char* what;
    Vec2 screen;
    Vec2 reference;
    float match;
    Vec2 anchorMin, anchorMax, pivot, position, size;
    Rect expected;
};

// Worked example, the top-right corner: the scale is 640 / 1280 = 0.5, so the size becomes 50x25
// and the offset −5. The pivot lands at (635, 355) and the rect starts at (585, 330). In the
// stretched case the size is added to the span between the anchors, so −20 leaves 1260 of 1280.
TEST(UiLayout, RectsAtLandscapeAndPortraitSizes) {
    const LayoutCase cases[] = {
        {"centred, reference size",
         {1280, 720},
         {1280, 720},
         0.5f,
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {100, 50},
         {590, 335, 100, 50}},
        {"centred, twice the reference",
         {2560, 1440},
         {1280, 720},
         0.5f,
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {100, 50},
         {1180, 670, 200, 100}},
        {"top-right corner, half the reference",
         {640, 360},
         {1280, 720},
         0.0f,
         {1, 1},
         {1, 1},
         {1, 1},
         {-10, -10},
         {100, 50},
         {585, 330, 50, 25}},
        {"stretched with insets",
         {1280, 720},
         {1280, 720},
         0.5f,
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {0, 0},
         {-20, -20},
         {10, 10, 1260, 700}},
        {"portrait phone, scaled by height",
         {720, 1280},
         {1280, 720},
         1.0f,
         {0, 0},
         {0, 0},
         {0, 0},
         {40, 40},
         {260, 90},
         {40 * 1280 / 720.f, 40 * 1280 / 720.f, 260 * 1280 / 720.f, 90 * 1280 / 720.f}},
        {"portrait phone, scaled by width",
         {720, 1280},
         {1280, 720},
         0.0f,
         {0.5f, 1},
         {0.5f, 1},
         {0.5f, 1},
         {0, -20},
         {400, 100},
         {360 - 112.5f, 1280 - 11.25f - 56.25f, 225, 56.25f}},
        {"bottom strip across the width",
         {720, 1280},
         {720, 1280},
         0.5f,
         {0, 0},
         {1, 0},
         {0.5f, 0},
         {0, 10},
         {0, 80},
         {0, 10, 720, 80}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Runtime rt;
        Node& root = rt.createNode("Canvas");
        auto& canvas = root.add<Canvas>();
        canvas.referenceResolution = c.reference;
        canvas.matchWidthOrHeight = c.match;
        auto& r = rt.createNode("w", &root).add<RectTransform>();
        r.anchorMin = c.anchorMin;
        r.anchorMax = c.anchorMax;
        r.pivot = c.pivot;
        r.anchoredPosition = c.position;
        r.sizeDelta = c.size;
        // The screen size is passed in, so the layout can be computed without running a frame or
        // setting the input's screen size.
        expectRect(r.screenRect(c.screen), c.expected);
    }
}

TEST(UiLayout, ChildrenLayInsideTheirParent) {
    Runtime rt;
    Node& root = rt.createNode("Canvas");
    root.add<Canvas>().referenceResolution = {1280, 720};
    auto& panel = rt.createNode("panel", &root).add<RectTransform>();
    // The panel is centred: (1280 − 400) / 2 = 440 and (720 − 200) / 2 = 260. The children below
    // are measured from that corner, not from the screen's.
    panel.place({0.5f, 0.5f}, {0, 0}, {400, 200});
    auto& left = rt.createNode("left", &panel.node()).add<RectTransform>();
    // Anchors from 0 to 0.5 across the parent with no extra size give half its width, 200 of 400.
    left.anchorMin = {0, 0};
    left.anchorMax = {0.5f, 1};
    left.sizeDelta = {0, 0};
    auto& inset = rt.createNode("inset", &panel.node()).add<RectTransform>();
    // The insets are left, bottom, right and top. The rect therefore starts at 440 + 10 and 260 +
    // 20, and its size is 400 − 10 − 30 = 360 by 200 − 20 − 40 = 140.
    inset.stretch(10, 20, 30, 40);
    expectRect(panel.screenRect({1280, 720}), {440, 260, 400, 200});
    expectRect(left.screenRect({1280, 720}), {440, 260, 200, 200});
    expectRect(inset.screenRect({1280, 720}), {450, 280, 360, 140});
    // The same tree on a screen twice as large keeps its proportions.
    expectRect(left.screenRect({2560, 1440}), {880, 520, 400, 400});
}

// A board-like behaviour that records the presses that reach it.
class BoardProbe : public Behaviour {
public:
    int presses = 0;
    // The consumed flag has to be set by the time this runs, so the widgets must handle a press
    // earlier in the same frame than the board does.
    void onFrame() override {
        if (runtime().input().buttonDown(0) && !runtime().input().pointerConsumed()) ++presses;
    }
};

// A canvas at the reference size 1280x720 with one button at (100, 100)-(300, 180) and a probe.
class UiInput : public ::testing::Test {
protected:
    // The screen equals the reference size, so the scale is 1 and the coordinates in these tests
    // are plain pixels. The button sits on a full-screen panel that has no graphic of its own and
    // so takes no presses.
    void SetUp() override {
        rt.input().setScreenSize({1280, 720});
        probe = &rt.createNode("board").add<BoardProbe>();
        canvasNode = &rt.createNode("Canvas");
        canvasNode->add<Canvas>().referenceResolution = {1280, 720};
        panel = &rt.createNode("panel", canvasNode);
        panel->add<RectTransform>().stretch();
        Node& b = rt.createNode("button", panel);
        // The anchor given to place also acts as the pivot, so (100, 100) is the button's lower
        // left corner, not its centre.
        b.add<RectTransform>().place({0, 0}, {100, 100}, {200, 80});
        image = &b.add<Image>();
        button = &b.add<Button>();
        button->onClick.addListener([this] { ++clicks; });
        // One frame without input comes first, so the tests start from a settled tree.
        rt.frame(1 / 60.f);
    }
    // Position and button state are both fed before the frame, so the press is tested at the new
    // point and not at the pointer's previous one.
    void press(Vec2 p) {
        rt.input().feedPointer(p);
        rt.input().feedButton(0, true);
        rt.frame(1 / 60.f);
    }
    void release(Vec2 p) {
        rt.input().feedPointer(p);
        rt.input().feedButton(0, false);
        rt.frame(1 / 60.f);
    }
    // A tap takes two frames, since a click is decided by a press and a later release.
    void tap(Vec2 p) {
        press(p);
        release(p);
    }
    Runtime rt;
    BoardProbe* probe = nullptr;
    Node* canvasNode = nullptr;
    Node* panel = nullptr;
    Image* image = nullptr;
    Button* button = nullptr;
    int clicks = 0;
};

// The board must be kept from the press at once, although the click itself comes a frame later.
// Waiting for the click before consuming would let the board act on the same press.
TEST_F(UiInput, PressOnButtonIsConsumedAndClicksOnRelease) {
    press({150, 140});
    EXPECT_EQ(probe->presses, 0);
    EXPECT_EQ(clicks, 0) << "a click waits for the release";
    EXPECT_TRUE(button->isPressed());
    EXPECT_EQ(image->drawColor(), button->pressedColor);
    release({150, 140});
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button->isPressed());
    EXPECT_EQ(image->drawColor(), button->normalColor);
}

TEST_F(UiInput, PressBesideTheButtonReachesTheBoard) {
    tap({400, 140});
    EXPECT_EQ(probe->presses, 1);
    EXPECT_EQ(clicks, 0);
}

// The edges belong to the button: both corners, (100, 100) and (300, 180), hit it, while one pixel
// outside misses. The point (640, 360) lies on the panel, which has no graphic, so nothing is
// found there.
TEST_F(UiInput, HitTestingFindsTheTopmostWidget) {
    struct Case {
        Vec2 p;
        const char* expected;  // nullptr: nothing
    } cases[] = {{{100, 100}, "button"}, {{300, 180}, "button"}, {{200, 140}, "button"},
                 {{99, 140}, nullptr},   {{200, 181}, nullptr},  {{640, 360}, nullptr}};
    auto& ui = UiSystem::of(rt);
    for (const auto& c : cases) {
        Node* h = ui.hit(c.p);
        if (c.expected)
            EXPECT_TRUE(h && h->name() == c.expected) << c.p.x << "," << c.p.y;
        else
            EXPECT_EQ(h, nullptr) << c.p.x << "," << c.p.y;
    }
    // A later sibling drawn over the button takes the hit.
    Node& cover = rt.createNode("cover", panel);
    // The cover spans x from 150 to 350 and overlaps the right part of the button. At x = 200 both
    // are under the pointer and the cover wins; at x = 120 there is only the button.
    cover.add<RectTransform>().place({0, 0}, {150, 100}, {200, 80});
    cover.add<Image>();
    EXPECT_EQ(ui.hit({200, 140}), &cover);
    EXPECT_EQ(ui.hit({120, 140})->name(), "button");
}

// The press starts on the button and stays its own while the pointer is away, so the board sees
// nothing even though the pointer now lies over free space. The release decides the click, and
// here it happens outside.
TEST_F(UiInput, ReleaseAwayFromTheButtonDoesNotClick) {
    press({150, 140});
    rt.input().feedPointer({600, 400});
    rt.frame(1 / 60.f);
    EXPECT_FALSE(button->isPressed()) << "the pressed look follows the pointer";
    EXPECT_EQ(probe->presses, 0);
    release({600, 400});
    EXPECT_EQ(clicks, 0);
}

// The press passes through to the board while the panel is hidden. After the panel is shown again
// the probe's count stays at 1, because the second press goes to the button.
TEST_F(UiInput, HiddenPanelsTakeNoInput) {
    panel->setActive(false);
    tap({150, 140});
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(probe->presses, 1);
    panel->setActive(true);
    tap({150, 140});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(probe->presses, 1);
}

TEST_F(UiInput, NonInteractableButtonNeitherClicksNorConsumes) {
    button->interactable = false;
    // The colour is read before any frame has run, so the disabled look has to follow the flag
    // directly.
    EXPECT_EQ(image->drawColor(), button->disabledColor);
    tap({150, 140});
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(probe->presses, 1);
    // Switching it back on works at once; a switched-off button component is skipped too.
    button->interactable = true;
    tap({150, 140});
    EXPECT_EQ(clicks, 1);
    // This concerns the component's enabled state, not the interactable flag, which is still true
    // at this point.
    button->setEnabled(false);
    tap({150, 140});
    EXPECT_EQ(clicks, 1);
}

// The cover is a later child of the canvas than the panel, so it lies above the button. Being hit
// and consuming the press are separate: a plain image stops the click but leaves the press to the
// board, and blocksPointer withholds it from both.
TEST_F(UiInput, CoveringImageBlocksOnlyWhenAskedTo) {
    Node& cover = rt.createNode("cover", canvasNode);
    cover.add<RectTransform>().stretch();
    auto& backdrop = cover.add<Image>();
    tap({150, 140});
    EXPECT_EQ(clicks, 0) << "the cover is on top of the button";
    EXPECT_EQ(probe->presses, 1);
    backdrop.blocksPointer = true;
    tap({150, 140});
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(probe->presses, 1) << "a blocking backdrop keeps presses from the board";
    // blocksPointer is still true here. An image that is not hit at all cannot block, so switching
    // off raycastTarget takes precedence.
    backdrop.raycastTarget = false;
    tap({150, 140});
    EXPECT_EQ(clicks, 1) << "a graphic that is no raycast target lets presses through";
}

// The label fills the button and is the topmost graphic, but it has no button of its own. The
// press has to climb to the parent, otherwise a caption would make its button dead.
TEST_F(UiInput, PressOnAChildGraphicGoesToTheButtonAbove) {
    Node& label = rt.createNode("label", &button->node());
    label.add<RectTransform>().stretch();
    label.add<Image>();
    tap({150, 140});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(probe->presses, 0);
}

// The widget goes away between press and release, so the UI system must drop its reference. After
// the removal the test asks the system and leaves the fixture's button pointer alone.
TEST_F(UiInput, ButtonRemovedWhilePressedIsForgotten) {
    press({150, 140});
    rt.remove(button->node());
    rt.frame(1 / 60.f);
    EXPECT_EQ(UiSystem::of(rt).pressedWidget(), nullptr);
    release({150, 140});
    EXPECT_EQ(clicks, 0);
}

// The listener changes the list that is being run. The fixture's own listener adds 1 and the one
// added during the click would add 100, so a result of 101 would mean that the running call had
// picked up the new entry.
TEST_F(UiInput, ListenerMayHidePanelAndChangeListeners) {
    button->onClick.addListener([this] {
        panel->setActive(false);
        button->onClick.addListener([this] { clicks += 100; });
    });
    tap({150, 140});
    EXPECT_EQ(clicks, 1) << "a listener added during a click runs from the next click on";
    EXPECT_FALSE(panel->activeSelf());
}

class Target : public Behaviour {
public:
    std::string got;
    int arg = -1;
    void botonExitDown() { got = "exit"; }
    void botonLevel(int n) { arg = n; }
    // Maps operation names to member functions, with or without an integer argument. An operation
    // missing from this table cannot be reached by name.
    bool callOperation(std::string_view n, const OpArg& a) override {
        return dispatch(this, n, a,
                        {{"botonExitDown", &Target::botonExitDown}, {"botonLevel", &Target::botonLevel}});
    }
};

// Name and argument are fixed when the listener is made, so level() needs no argument later. After
// the removal t may not be read any more; the last two calls are checked simply by returning.
TEST(UiOperations, ListenerCallsTheNamedOperationWhileTheTargetLives) {
    Runtime rt;
    Node& n = rt.createNode("target");
    auto& t = n.add<Target>();
    auto exit = callOperation(t, "botonExitDown");
    auto level = callOperation(t, "botonLevel", 7);
    exit();
    level();
    EXPECT_EQ(t.got, "exit");
    EXPECT_EQ(t.arg, 7);
    rt.remove(n);
    rt.frame(1 / 60.f);
    exit();  // the target is gone: nothing happens
    level();
}

TEST(UiSlider, ValueIsClampedRoundedAndReported) {
    Runtime rt;
    Node& root = rt.createNode("Canvas");
    root.add<Canvas>();
    Node& s = rt.createNode("slider", &root);
    s.add<RectTransform>();
    auto& fill = rt.createNode("fill", &s).add<RectTransform>();
    auto& handle = rt.createNode("handle", &s).add<RectTransform>();
    // The fill and handle are children of the slider's node and have to be assigned by hand, since
    // the slider moves them through their anchors.
    auto& slider = s.add<Slider>();
    slider.fillRect = &fill;
    slider.handleRect = &handle;
    slider.minValue = 0;
    slider.maxValue = 10;
    std::vector<float> events;
    slider.onValueChanged.addListener([&](float v) { events.push_back(v); });

    // The steps build on each other: the values become 4, 4, 10, 0, 3 and 0, which gives the
    // events 4, 10, 0, 3, 0. The second 4 reports nothing, 2.6 is rounded to 3 while whole numbers
    // are on, and NaN ends at 0 instead of being stored.
    struct Step {
        float set;
        bool whole;
        float expected;
    } steps[] = {{4, false, 4},  {4, false, 4},   {12, false, 10},
                 {-3, false, 0}, {2.6f, true, 3}, {NAN, false, 0}};
    std::vector<float> expectedEvents;
    // Starts from the slider's actual value, so that the first step is expected to report only if
    // it changes something.
    float previous = slider.value();
    for (const auto& st : steps) {
        slider.wholeNumbers = st.whole;
        slider.setValue(st.set);
        EXPECT_FLOAT_EQ(slider.value(), st.expected) << st.set;
        if (st.expected != previous) expectedEvents.push_back(st.expected);
        previous = st.expected;
    }
    EXPECT_EQ(events, expectedEvents) << "listeners run only when the value changes";
    // Listeners are skipped, but the graphics must still follow: 5 in the range 0 to 10 is a share
    // of 0.5, which moves both the fill's right anchor and the handle.
    slider.setValueWithoutNotify(5);
    EXPECT_EQ(events.size(), expectedEvents.size());
    EXPECT_FLOAT_EQ(slider.normalizedValue(), 0.5f);
    EXPECT_FLOAT_EQ(fill.anchorMax.x, 0.5f);
    EXPECT_FLOAT_EQ(handle.anchorMin.x, 0.5f);
}

TEST(UiSlider, DraggingFollowsThePointerAndConsumesIt) {
    Runtime rt;
    rt.input().setScreenSize({1280, 720});
    auto& probe = rt.createNode("board").add<BoardProbe>();
    Node& root = rt.createNode("Canvas");
    root.add<Canvas>().referenceResolution = {1280, 720};
    Node& s = rt.createNode("slider", &root);
    s.add<RectTransform>().place({0, 0}, {100, 100}, {400, 40});
    auto& slider = s.add<Slider>();
    slider.minValue = 0;
    slider.maxValue = 1;
    std::vector<float> events;
    slider.onValueChanged.addListener([&](float v) { events.push_back(v); });
    rt.frame(1 / 60.f);

    // The track runs from x = 100 to 500, so 200 gives (200 − 100) / 400 = 0.25, and 400 gives
    // 0.75 below. The press alone already sets the value, without a drag.
    rt.input().feedPointer({200, 120});
    rt.input().feedButton(0, true);
    rt.frame(1 / 60.f);
    EXPECT_NEAR(slider.value(), 0.25f, 1e-5f);
    rt.input().feedPointer({400, 300});  // leaves the widget upwards: only x matters
    rt.frame(1 / 60.f);
    EXPECT_NEAR(slider.value(), 0.75f, 1e-5f);
    rt.input().feedPointer({900, 120});  // beyond the end
    rt.frame(1 / 60.f);
    EXPECT_FLOAT_EQ(slider.value(), 1.0f);
    rt.input().feedButton(0, false);
    rt.frame(1 / 60.f);
    EXPECT_EQ(probe.presses, 0);
    // One event comes from the press and two from the moves. The release adds none, because the
    // value no longer changes.
    ASSERT_EQ(events.size(), 3u);
}

// Gives an empty vector when the file cannot be opened, which the text fixture turns into a
// skipped test.
std::vector<std::uint8_t> readFontFile() {
    std::ifstream f("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

TEST(UiFont, MissingPackagedFontGivesOneClearLogLineAndNoText) {
    // This test binary packages no font, so the built-in one is missing.
    ASSERT_FALSE(resources::exists("DejaVuSans"));
    // The capture must be open before the first request, or the line would be missed. Asking twice
    // must still leave a single line, so that drawing text frame after frame does not flood the
    // log.
    log::Capture cap;
    EXPECT_EQ(Font::builtin(), nullptr);
    EXPECT_EQ(Font::builtin(), nullptr);
    EXPECT_TRUE(cap.contains("DejaVuSans is missing"));
    EXPECT_EQ(cap.lines().size(), 1u);

    Runtime rt;
    Node& root = rt.createNode("Canvas");
    root.add<Canvas>();
    Node& n = rt.createNode("label", &root);
    n.add<RectTransform>();
    n.add<Text>().text = "HELLO";
    EXPECT_TRUE(UiSystem::drawList(rt, {1280, 720}).empty());
}

// Covers bytes that are no font as well as no bytes at all; both give a null font. The reason is
// checked for the first call.
TEST(UiFont, RejectsDataThatIsNoFont) {
    std::string why;
    std::vector<std::uint8_t> garbage(64, 0x41);
    EXPECT_EQ(Font::load(garbage, &why), nullptr);
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(Font::load({}, &why), nullptr);
}

TEST(UiFont, Utf8Decoding) {
    // The two bytes combine as (0x03 << 6) + 0x31 = 0xf1. The literal is split because a hex
    // escape would otherwise take the following b as another digit.
    EXPECT_EQ(decodeUtf8("a\xc3\xb1"
                         "b"),
              (std::vector<char32_t>{'a', 0xf1, 'b'}));
    EXPECT_EQ(decodeUtf8("\xe2\x82\xac"), (std::vector<char32_t>{0x20ac}));
    EXPECT_EQ(decodeUtf8("\xc3"), (std::vector<char32_t>{0xfffd}));  // cut short
    EXPECT_EQ(decodeUtf8("\xff"
                         "a"),
              (std::vector<char32_t>{0xfffd, 'a'}));  // invalid lead byte
    // The bracket is no continuation byte, so the broken sequence yields one replacement character
    // and the bracket is decoded afresh instead of being swallowed.
    EXPECT_EQ(decodeUtf8("\xc3(a"), (std::vector<char32_t>{0xfffd, '(', 'a'}));
}

class UiText : public ::testing::Test {
protected:
    void SetUp() override {
        auto bytes = readFontFile();
        // Skipping or failing an assertion in SetUp keeps the test body from running, so the tests
        // can use font without a null check.
        if (bytes.empty()) GTEST_SKIP() << "DejaVuSans.ttf is not installed";
        std::string why;
        font = Font::load(bytes, &why);
        ASSERT_NE(font, nullptr) << why;
    }
    // Returns the smallest rect around all quads. An empty list would leave the start values in
    // place and give a negative size, so callers need at least one visible glyph.
    static Rect bounds(const std::vector<UiQuad>& q) {
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (auto& g : q) {
            x0 = std::min(x0, g.rect.x);
            y0 = std::min(y0, g.rect.y);
            x1 = std::max(x1, g.rect.x + g.rect.w);
            y1 = std::max(y1, g.rect.y + g.rect.h);
        }
        return {x0, y0, x1 - x0, y1 - y0};
    }
    std::shared_ptr<Font> font;
};

TEST_F(UiText, AlignmentPlacesTheTextInsideItsRect) {
    const Rect r{100, 100, 400, 200};
    struct Case {
        TextAnchor a;
        float hx;  // 0 left, 0.5 centre, 1 right
        float vy;  // 0 bottom, 0.5 middle, 1 top
    } cases[] = {{TextAnchor::UpperLeft, 0, 1},  {TextAnchor::MiddleCenter, 0.5f, 0.5f},
                 {TextAnchor::LowerRight, 1, 0}, {TextAnchor::UpperRight, 1, 1},
                 {TextAnchor::LowerLeft, 0, 0},  {TextAnchor::MiddleLeft, 0, 0.5f}};
    for (const auto& c : cases) {
        auto q = font->layout("Nivel 12", 32, r, c.a, false, {1, 1, 1, 1});
        // The text has eight characters, but the space produces no quad.
        ASSERT_EQ(q.size(), 7u) << "one quad per visible glyph";
        Rect b = bounds(q);
        EXPECT_GE(b.x, r.x - 1);
        EXPECT_LE(b.x + b.w, r.x + r.w + 1);
        EXPECT_GE(b.y, r.y - 1);
        EXPECT_LE(b.y + b.h, r.y + r.h + 1);
        float cx = b.x + b.w * 0.5f, cy = b.y + b.h * 0.5f;
        // The free space, rect size minus text size, is shared out by hx and vy: 0 puts all of it
        // after the text, 1 before it and 0.5 half on each side. The tolerances allow for the gap
        // between the visible glyph shapes and the line box, which is larger vertically.
        float wantX = r.x + b.w * 0.5f + (r.w - b.w) * c.hx, wantY = r.y + b.h * 0.5f + (r.h - b.h) * c.vy;
        EXPECT_NEAR(cx, wantX, 6) << static_cast<int>(c.a);
        EXPECT_NEAR(cy, wantY, 12) << static_cast<int>(c.a);
    }
}

TEST_F(UiText, WrapsAtWordsAndBreaksAtNewlines) {
    const Rect r{0, 0, 150, 400};
    auto one =
        font->layout("WATCH VIDEO TO GET HINT?", 32, {0, 0, 2000, 400}, TextAnchor::UpperLeft, true, {});
    auto wrapped = font->layout("WATCH VIDEO TO GET HINT?", 32, r, TextAnchor::UpperLeft, true, {});
    EXPECT_EQ(one.size(), wrapped.size()) << "wrapping drops only spaces at the breaks";
    EXPECT_LT(bounds(one).h, font->lineHeight(32));
    // More than two line heights means that the text took at least three lines in the 150 pixel
    // rect.
    EXPECT_GT(bounds(wrapped).h, 2 * font->lineHeight(32));
    for (auto& g : wrapped) EXPECT_LE(g.rect.x + g.rect.w, r.w + 1);
    auto unwrapped = font->layout("WATCH VIDEO", 32, r, TextAnchor::UpperLeft, false, {});
    EXPECT_GT(bounds(unwrapped).w, r.w) << "without wrap the line runs on";
    // A newline breaks the line even with wrapping off. Both letters are capitals on their
    // baselines, so the difference of their bottoms is one line height, and the first line has the
    // larger y.
    auto lines = font->layout("A\nB", 32, r, TextAnchor::UpperLeft, false, {});
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NEAR(lines[0].rect.y - lines[1].rect.y, font->lineHeight(32), 1.0f);
    // Width grows in proportion to size, so glyph advances must not be rounded to whole pixels.
    // The next check shows that measuring stops at the first newline, although the second line is
    // longer.
    EXPECT_NEAR(font->lineWidth("AB", 64), 2 * font->lineWidth("AB", 32), 0.01f);
    EXPECT_FLOAT_EQ(font->lineWidth("AB\nCDEF", 32), font->lineWidth("AB", 32));
}

// The bytes are valid UTF-8 for U+20AC, so this is about glyph lookup and not decoding. Equal
// texture coordinates prove that the same glyph image is used.
TEST_F(UiText, UnknownGlyphsDrawAsQuestionMarks) {
    auto q = font->layout("\xe2\x82\xac", 32, {0, 0, 100, 100}, TextAnchor::MiddleCenter, false, {});
    auto qm = font->layout("?", 32, {0, 0, 100, 100}, TextAnchor::MiddleCenter, false, {});
    ASSERT_EQ(q.size(), 1u);
    ASSERT_EQ(qm.size(), 1u);
    EXPECT_EQ(q[0].uvMin, qm[0].uvMin);
}

TEST(UiDrawList, ImagesInTreeOrderWithSpritesTintsAndHiddenPanelsLeftOut) {
    Runtime rt;
    Node& root = rt.createNode("Canvas");
    root.add<Canvas>().referenceResolution = {1280, 720};
    Node& a = rt.createNode("back", &root);
    a.add<RectTransform>().stretch();
    a.add<Image>().color = {0, 0, 1, 1};
    Node& b = rt.createNode("sprite", &root);
    b.add<RectTransform>().place({0, 0}, {0, 0}, {64, 32});
    auto pic = std::make_shared<Picture>(128, 64);
    auto& img = b.add<Image>();
    // The sprite takes 64x32 pixels at (32, 16) from a 128x64 picture, which gives texture
    // coordinates from 0.25 to 0.75 on both axes.
    img.sprite = std::make_shared<Sprite>(pic, 32, 16, 64, 32);
    auto& btn = b.add<Button>();
    btn.interactable = false;
    Node& hidden = rt.createNode("hidden", &root);
    hidden.add<RectTransform>().stretch();
    hidden.add<Image>();
    hidden.setActive(false);
    Node& clear = rt.createNode("clear", &root);
    clear.add<RectTransform>().stretch();
    clear.add<Image>().color = {1, 1, 1, 0};

    auto q = UiSystem::drawList(rt, {1280, 720});
    ASSERT_EQ(q.size(), 2u) << "hidden and fully transparent images are not drawn";
    // An image without a sprite has no picture and is drawn as a plain coloured rect.
    EXPECT_EQ(q[0].picture, nullptr);
    EXPECT_EQ(q[0].color, (Color{0, 0, 1, 1}));
    expectRect(q[0].rect, {0, 0, 1280, 720});
    EXPECT_EQ(q[1].picture, pic.get());
    EXPECT_FLOAT_EQ(q[1].uvMin.x, 0.25f);
    EXPECT_FLOAT_EQ(q[1].uvMin.y, 0.25f);
    EXPECT_FLOAT_EQ(q[1].uvMax.x, 0.75f);
    EXPECT_FLOAT_EQ(q[1].uvMax.y, 0.75f);
    EXPECT_EQ(q[1].color, btn.disabledColor) << "a non-interactable button's image shows the disabled tint";
}

TEST(UiDrawList, CanvasesDrawInSortOrder) {
    Runtime rt;
    // The canvas with the higher order is created first, so creation order alone would give the
    // wrong result. The red channel carries the order number to identify each quad.
    for (int order : {5, -1}) {
        Node& root = rt.createNode("Canvas");
        root.add<Canvas>().sortOrder = order;
        Node& n = rt.createNode("img", &root);
        n.add<RectTransform>();
        n.add<Image>().color = {static_cast<float>(order), 0, 0, 1};
    }
    auto q = UiSystem::drawList(rt, {1280, 720});
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0].color.r, -1);
    EXPECT_EQ(q[1].color.r, 5);
}

TEST(UiBuild, ButtonLabelAndSliderTreesWork) {
    Runtime rt;
    rt.input().setScreenSize({720, 1280});
    auto& c = widgets::canvas(rt, "Canvas", {720, 1280});
    Node& root = c.node();
    auto& backdrop = widgets::panel(root, "Backdrop", {0, 0, 0, 0.5f});
    EXPECT_FALSE(backdrop.raycastTarget) << "a plain panel lets presses through";
    // The button hangs at the middle of the bottom edge, 100 up, and covers x from 210 to 510 and
    // y from 100 to 220. That puts its centre at (360, 160), where the taps below go.
    auto& b = widgets::button(root, "Play", {0.5f, 0}, {0, 100}, {300, 120}, {1, 0.5f, 0, 1}, "PLAY");
    Node* text = b.node().child("Text");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->get<Text>()->text, "PLAY");
    auto& s = widgets::slider(root, "Music", {0.5f, 0.5f}, {0, 0}, {400, 40}, 0, 1, 1);
    EXPECT_FLOAT_EQ(s.value(), 1);
    // The builder has to bring the fill in line with the starting value before any change is
    // reported.
    EXPECT_FLOAT_EQ(s.fillRect->anchorMax.x, 1);
    int clicks = 0;
    b.onClick.addListener([&] { ++clicks; });
    std::vector<float> values;
    s.onValueChanged.addListener([&](float v) { values.push_back(v); });
    rt.frame(1 / 60.f);
    auto tap = [&](Vec2 p) {
        rt.input().feedPointer(p);
        rt.input().feedButton(0, true);
        rt.frame(1 / 60.f);
        rt.input().feedButton(0, false);
        rt.frame(1 / 60.f);
    };
    tap({360, 160});  // the button's middle, label included
    EXPECT_EQ(clicks, 1);
    // The track is centred on x = 360 and 400 wide, so it starts at 160 and (260 − 160) / 400 =
    // 0.25. The release at the same point must not report a second value.
    tap({260, 640});  // a quarter along the slider's track
    ASSERT_EQ(values.size(), 1u);
    EXPECT_NEAR(values[0], 0.25f, 1e-4f);
    // The last argument makes the panel block presses, unlike the backdrop above. It is created
    // last and so lies over the button until it is hidden.
    auto& modal = widgets::panel(root, "Modal", {0, 0, 0, 0.5f}, true);
    tap({360, 160});
    EXPECT_EQ(clicks, 1) << "the blocking panel drawn over the button takes the press";
    modal.node().setActive(false);
    tap({360, 160});
    EXPECT_EQ(clicks, 2);
}

TEST(UiSystemLife, OnePerRuntimeAndItSurvivesScreenSwitches) {
    Runtime rt;
    rt.registerScreen("A", [](Runtime& r) { r.createNode("Canvas").add<Canvas>(); });
    rt.registerScreen("B", [](Runtime& r) { r.createNode("Canvas").add<Canvas>(); });
    ASSERT_TRUE(rt.loadScreenNow("A"));
    UiSystem* first = &UiSystem::of(rt);
    // This switch is requested here and carried out by the next frame, unlike loadScreenNow above.
    // The UI system must outlive the old screen's nodes, so the address is compared after that
    // frame.
    rt.loadScreen("B");
    rt.frame(1 / 60.f);
    EXPECT_EQ(&UiSystem::of(rt), first);
    Runtime other;
    // Both runtimes are still alive here, so different addresses really mean two separate systems.
    EXPECT_NE(&UiSystem::of(other), first);
}

}  // namespace
