// The "Fluids" screen played headless: the chooser shows one demo at a time, scripted pointer
// input (both buttons) stirs each one, and Reset starts them afresh.
#include <gtest/gtest.h>

#include <string>

#include "content/content.h"
#include "platform/runtime.h"
#include "platform/script.h"
#include "platform/ui.h"
#include "sim/channel_demo.h"
#include "sim/grid_demos.h"
#include "sim/height_fields.h"

namespace {

constexpr float kFrame = 1.0f / 60;

struct FluidsScreen : testing::Test {
    platform::Runtime rt;
    void SetUp() override {
        rt.input().setScreenSize({720, 1280});
        content::registerAll(rt);
        ASSERT_TRUE(rt.loadScreenNow("Fluids"));
        rt.frame(kFrame);
    }
    sim::GUIManager& gui() { return *rt.findFirst<sim::GUIManager>(); }
    void play(const std::string& text) {
        std::string error;
        auto script = platform::InputScript::parse(text, &error);
        ASSERT_TRUE(script) << error;
        rt.setScript(&*script);
        for (int i = 0; i < 2000 && !script->finished(); ++i) rt.frame(kFrame);
        rt.setScript(nullptr);
        ASSERT_TRUE(script->finished());
    }
    // Presses the chooser's button with that label.
    void choose(const std::string& name) {
        platform::Node* n = rt.find(name);
        ASSERT_NE(n, nullptr) << name;
        n->get<platform::Button>()->click();
        rt.frame(kFrame);
    }
    // A stir over the middle of the upper half of the screen (where the unit-wide demos lie).
    static constexpr const char* kStir =
        "press 250 900\nmove 450 1000 15\nmove 300 850 15\ndown 1\nmove 500 950 15\nup 1\nrelease\n";
};

TEST_F(FluidsScreen, StartsOnTheStableFluidsWithTheOthersHidden) {
    auto& g = gui();
    ASSERT_EQ(g.fluidObjs.size(), 7u);
    EXPECT_TRUE(g.fluidObjs[0]->isLive());
    for (std::size_t i = 1; i < g.fluidObjs.size(); ++i) EXPECT_FALSE(g.fluidObjs[i]->isLive());
    // Hidden demos have not started.
    EXPECT_FALSE(rt.findAll<sim::LatticeBoltzmann>().size());
}

TEST_F(FluidsScreen, StirringAddsDyeAndMovesTheFluid) {
    auto* fs = rt.findFirst<sim::FluidSim>();
    ASSERT_NE(fs, nullptr);
    ASSERT_NE(fs->grid(), nullptr);
    play(kStir);
    float dye = 0, speed = 0;
    for (int k = 0; k < fs->grid()->size(); ++k) {
        dye = std::max(dye, fs->grid()->dens[k]);
        speed = std::max(speed, std::fabs(fs->grid()->u[k]));
    }
    EXPECT_GT(dye, 0.5f);
    EXPECT_GT(speed, 0.001f);
}

TEST_F(FluidsScreen, EveryDemoRunsWhenChosenAndAnswersThePointer) {
    choose("Ripples");
    auto* r = rt.findFirst<sim::LiquidRipples>();
    ASSERT_NE(r, nullptr);
    play(kStir);
    float wave = 0;
    for (auto& p : r->particles) wave = std::max(wave, std::fabs(p.height - 0.5f));
    EXPECT_GT(wave, 0.05f);

    choose("Terrain");
    auto* t = rt.findFirst<sim::WaterOnTerrain>();
    ASSERT_NE(t, nullptr);
    play(kStir);
    EXPECT_GT(*std::max_element(t->liquid.begin(), t->liquid.end()), 0.1f);

    choose("River");
    auto* f = rt.findFirst<sim::FluidFlow>();
    ASSERT_NE(f, nullptr);
    std::vector<float> bed = f->ground;
    play(kStir);
    EXPECT_NE(f->ground, bed);  // the mound of the secondary button stayed in the bed

    choose("Tracers");
    auto* v = rt.findFirst<sim::VelocityField>();
    ASSERT_NE(v, nullptr);
    play(kStir);
    EXPECT_GT(*std::max_element(v->u.begin(), v->u.end()), 0.0f);

    choose("Channel");
    auto* lb = rt.findFirst<sim::LatticeBoltzmann>();
    ASSERT_NE(lb, nullptr);
    EXPECT_EQ(lb->lx(), 256);
    // The channel fills the screen's width: hold on its middle to drop floats.
    play("press 360 640\nwait 5\nrelease\nwait 2\n");
    EXPECT_GT(rt.findAllWithTag("Untagged").size(), 0u);
    EXPECT_NE(rt.find("FluidDrop(Clone)"), nullptr);

    // Back to the stable fluids and again to the channel: the channel frames the camera again.
    choose("Stable fluids");
    EXPECT_FLOAT_EQ(rt.mainCamera()->node().position().x, 0.5f);
    choose("Channel");
    EXPECT_FLOAT_EQ(rt.mainCamera()->node().position().x, 128.0f);
}

TEST_F(FluidsScreen, ResetStartsEveryDemoAfresh) {
    play(kStir);
    choose("Reset");
    rt.frame(kFrame);
    auto* fs = rt.findFirst<sim::FluidSim>();
    ASSERT_NE(fs, nullptr);
    ASSERT_NE(fs->grid(), nullptr);
    float dye = 0;
    for (float d : fs->grid()->dens) dye = std::max(dye, d);
    EXPECT_LT(dye, 0.5f);
    EXPECT_EQ(rt.currentScreen(), "Fluids");
}

}  // namespace
