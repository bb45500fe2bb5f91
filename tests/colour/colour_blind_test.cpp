// Colour-blind water: the palette stays apart under simulated protanopia and deuteranopia, the
// four symbols differ, the setting is stored by its settings row, the game screen shows a mark on
// every coloured piece while it is on (and none while off), and the board plays to the same hash
// either way.
#include <gtest/gtest.h>

#include <string>

#include "content/board_hash.h"
#include "content/colour_blind.h"
#include "content/colour_vision.h"
#include "content/content.h"
#include "content/water_content.h"
#include "platform/runtime.h"
#include "platform/script.h"
#include "platform/ui.h"

namespace {

using content::Vision;

// CIE76 differences of about 2 are just noticeable side by side; small marks on a busy, lit,
// translucent board need far more. 20 keeps the four colours apart at a glance under every
// vision checked (the game's own colours come to about 6 under deuteranopia).
constexpr float kApart = 20;

TEST(ColourVision, ThePaletteStaysApartUnderEachVision) {
    for (Vision v : content::kVisions) {
        SCOPED_TRACE(content::visionName(v));
        EXPECT_GE(content::smallestDeltaE(content::colourBlindPalette(), v), kApart);
    }
}

TEST(ColourVision, SimulationKeepsGreysAndTellsRedFromGreenApartNoLonger) {
    struct Case {
        Vision v;
        platform::Color in;
    } cases[] = {{Vision::Protanopia, {1, 1, 1, 1}}, {Vision::Deuteranopia, {1, 1, 1, 1}},
                 {Vision::Protanopia, {0.5f, 0.5f, 0.5f, 1}}, {Vision::Deuteranopia, {0.2f, 0.2f, 0.2f, 1}}};
    for (const Case& c : cases) {
        const platform::Color out = content::simulateVision(c.v, c.in);
        EXPECT_NEAR(out.r, c.in.r, 0.01f);
        EXPECT_NEAR(out.g, c.in.g, 0.01f);
        EXPECT_NEAR(out.b, c.in.b, 0.01f);
    }
    // A red and a green of equal weight, far apart in normal vision, come close without the
    // red or green cone.
    const platform::Color red{0.8f, 0.3f, 0.1f, 1}, green{0.45f, 0.5f, 0.1f, 1};
    const float normal = content::deltaE76(content::toLab(red), content::toLab(green));
    for (Vision v : {Vision::Protanopia, Vision::Deuteranopia}) {
        const float seen = content::deltaE76(content::toLab(content::simulateVision(v, red)),
                                             content::toLab(content::simulateVision(v, green)));
        EXPECT_LT(seen, normal * 0.6f) << content::visionName(v);
    }
}

TEST(ColourBlind, TheFourSymbolsDifferInShape) {
    constexpr int n = 48;
    for (int a = 1; a <= 4; ++a)
        for (int b = a + 1; b <= 4; ++b) {
            int differ = 0;
            for (int y = 0; y < n; ++y)
                for (int x = 0; x < n; ++x) {
                    const float u = (x + 0.5f) / n * 2 - 1, v = (y + 0.5f) / n * 2 - 1;
                    const bool ia = content::symbolCoverage(content::symbolOf(a), u, v) > 0.5f;
                    const bool ib = content::symbolCoverage(content::symbolOf(b), u, v) > 0.5f;
                    differ += ia != ib;
                }
            EXPECT_GT(differ, n * n / 10) << "symbols " << a << " and " << b;
        }
}

class ColourBlindGame : public ::testing::Test {
protected:
    void SetUp() override {
        rt.input().setScreenSize({720, 1280});
        content::registerAll(rt);
    }
    void TearDown() override { content::applyColourBlindLook(false); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) rt.frame(1.0f / 60);
    }
    // Plays level `level` with the setting on or off for `n` frames; the board hash.
    std::uint64_t play(int level, bool on, int n, bool solution = false) {
        content::setColourBlind(rt.prefs(), on);
        std::string why;
        EXPECT_TRUE(content::startGame(rt, level, solution, &why)) << why;
        frames(n);
        return content::boardHash(rt);
    }
    int colouredPieces() {
        int count = 0;
        for (const platform::Node* p : rt.findAllWithTag("Pieza"))
            if (p->isLive() && content::pieceColour(*p)) ++count;
        return count;
    }
    platform::Runtime rt;
};

TEST_F(ColourBlindGame, TheSettingsRowStoresTheSetting) {
    ASSERT_TRUE(rt.loadScreenNow("Home"));
    frames(2);
    EXPECT_FALSE(content::colourBlindOn(rt.prefs()));
    rt.find("SettingsButton")->get<platform::Button>()->click();
    frames(2);
    auto* toggle = rt.find("ColourBlindToggle");
    ASSERT_TRUE(toggle);
    auto* value = rt.find("ColourBlindValue")->get<platform::Text>();
    EXPECT_EQ(value->text, "OFF");
    for (int on : {1, 0, 1}) {
        toggle->get<platform::Button>()->click();
        frames(1);
        EXPECT_EQ(rt.prefs().getInt(content::kColourBlindKey, -1), on);
        EXPECT_EQ(value->text, on ? "ON" : "OFF");
        EXPECT_EQ(toggle->child("Strike")->activeSelf(), !on);
    }
}

TEST_F(ColourBlindGame, MarksShowOnEveryColouredPieceOnlyWhileOn) {
    // Board 109: a fountain and a chain of two basins.
    play(109, false, 30);
    EXPECT_EQ(rt.find("ColourBlindMarks"), nullptr);
    EXPECT_FALSE(content::colourBlindLookShown());
    EXPECT_EQ(content::waterMaterial(1)->color.r, content::gameWaterColours()[0].r);

    play(109, true, 30);
    EXPECT_TRUE(content::colourBlindLookShown());
    auto* marks = rt.findFirst<content::ColourBlindMarks>();
    ASSERT_TRUE(marks);
    EXPECT_GT(colouredPieces(), 0);
    EXPECT_EQ(marks->shownMarks(), colouredPieces());
    const platform::Color pal = content::colourBlindPalette()[0];
    EXPECT_EQ(content::waterMaterial(1)->color.r, pal.r);
    EXPECT_NE(content::waterMaterial(1)->mainTexture, nullptr);
}

TEST_F(ColourBlindGame, EveryProofBoardPlaysToTheSameHashEitherWay) {
    for (int level = 101; level <= 115; ++level)
        for (bool solution : {false, true}) {
            SCOPED_TRACE("level " + std::to_string(level) + (solution ? " solved" : " as laid out"));
            const std::uint64_t off = play(level, false, 240, solution);
            const std::uint64_t on = play(level, true, 240, solution);
            EXPECT_EQ(on, off);
            EXPECT_GT(rt.findAllWithTag("Pieza").size(), 2u);
        }
}

}  // namespace
