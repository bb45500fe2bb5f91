// Single water members on fixtures of their own: the older inlets, basins and cascades that no
// wiring sets up, the jets, the visual behaviours, and details of the current inlets.
#include <gtest/gtest.h>

#include <cmath>

#include "support/water_scene.h"
#include "platform/log.h"
#include "platform/render.h"
#include "water/common.h"
#include "water/visuals.h"

namespace watertest {
namespace {

using platform::Quat;

// Only the four exact tags color1 to color4 give a number. A longer tag such as color12 is not cut
// down to 1 but gives 0, like any tag that is not a colour.
TEST(WaterColours, TagsAndNumbers) {
    struct Case {
        const char* tag;
        int number;
    };
    for (Case c :
         {Case{"color1", 1}, {"color4", 4}, {"color5", 0}, {"color", 0}, {"Untagged", 0}, {"color12", 0}})
        EXPECT_EQ(water::colourNumber(c.tag), c.number) << c.tag;
    EXPECT_EQ(water::colourTag(3), "color3");
    EXPECT_EQ(water::colourTag(0), "");
    EXPECT_EQ(water::colourOr("color4", 2, 3), 2) << "a member that knows three colours keeps its last one";
    EXPECT_EQ(water::colourOr("color3", 2, 3), 3);
}

// A hand-built piece for the older members: a junction, inlet volumes and outlet spheres.
struct Rig {
    Board b;  // for the runtime with the water templates and layers
    // Members are initialised in the order they are declared, so the board must come first: rt
    // refers into it, and the piece, its aguas node and the junction are then created through rt.
    platform::Runtime& rt = b.rt;
    Node& piece = rt.createNode("Pieza");
    Node& aguas = rt.createNode("aguas", &piece);
    water::AguasControl& junction = aguas.add<water::AguasControl>();

    // With the piece at y 3.95, an inlet at local (-8, 0, 0) stands at world (-8, 3.95, 0), which
    // is where the tests put their sources.
    Rig() { piece.setPosition({0, 3.95f, 0}); }

    // The position is local to the parent. The volume, layer and tag are in place before the node
    // is shown or hidden, so a sphere is complete when it first becomes active.
    Node& sphere(Node& parent, const std::string& name, Vec3 pos, bool shown,
                 const std::string& tag = "Untagged") {
        Node& n = rt.createNode(name, &parent);
        n.setLocalPosition(pos);
        auto& v = n.add<platform::SphereVolume>();
        v.radius = 1;
        v.isTrigger = true;
        n.setLayer(water::objetoLayer());
        n.setTag(tag);
        n.setActive(shown);
        return n;
    }
    // The inlet gets its side number, the junction's node and a delay of 0.5 s, which is why tests
    // that wait for outlets run 0.6 s. Its outlets, materials and templates stay unset, and each
    // test fills in those it needs. The box reaches 2 units each way from its centre, so a source
    // of radius 1 set on it overlaps, and one moved to x -60 does not.
    template <class T>
    T& inlet(int side, Vec3 pos) {
        Node& n = rt.createNode("entrada" + std::to_string(side), &piece);
        n.setLocalPosition(pos);
        auto& v = n.add<platform::BoxVolume>();
        v.size = {4, 4, 4};
        v.isTrigger = true;
        n.setLayer(platform::layers::kIgnoreRaycast);
        T& in = n.add<T>();
        in.origen = side;
        in.Aguas = &aguas;
        in.espera = 0.5f;
        return in;
    }
    // A free colour sphere (another piece's outlet) that can be moved in and out.
    Node& source(const std::string& tag, Vec3 world) {
        // The sphere hangs under a root of its own, outside the piece, and is moved by world
        // position, so the tests can shift it without touching the piece.
        Node& n = sphere(rt.createNode("fuente"), "esfera", {}, true, tag);
        n.setPosition(world);
        return n;
    }
    // A bare renderer is enough for a template here. Its clones are named after it with "(Clone)"
    // added, and the tests use that to tell which template was chosen.
    platform::TemplateRef clone(const char* name) {
        return rt.defineTemplate(name, [](Node& r) { r.add<platform::MeshRenderer>(); });
    }
};

// Two inlets share one junction. Side 1 takes the piece first, side 3 has to wait for it, and the
// end of the first overlap hands the piece over. Only side 1 has an outlet wired, so what happens
// to out3 follows the first water alone.
TEST(WaterOlderInlets, FuenteTestMovesItsOutletsInAndOutAndDefersASecondArrival) {
    Rig r;
    Node& out3 = r.sphere(r.piece, "esfera3", water::parkingPosition(3), false);
    auto& in1 = r.inlet<water::FuenteTest>(1, {-8, 0, 0});
    in1.esf[3] = true;
    in1.esfera[3] = &out3;
    in1.prefabAguaN[1] = r.clone("Entrada1");
    in1.prefabAguaN[2] = r.clone("Entrada2");
    in1.materialAmarillo = std::make_shared<platform::Material>();
    in1.materialRojo = std::make_shared<platform::Material>();
    auto& in3 = r.inlet<water::FuenteTest>(3, {8, 0, 0});

    Node& s = r.source("color1", {-8, 3.95f, 0});
    r.b.run(0.1f);
    EXPECT_EQ(r.junction.hayOrigen, 1);
    ASSERT_NE(in1.Agua1, nullptr);
    EXPECT_TRUE(platform::nearlyEqual(in1.Agua1->localPosition(), {-13.1f, -3.7f, 0}, 1e-3f));
    // Together with the first 0.1 s this passes the 0.5 s of espera. The outlet then moves from
    // its parking position to its shown one and takes the colour of the arriving water.
    r.b.run(0.5f);
    EXPECT_TRUE(out3.activeSelf());
    EXPECT_TRUE(platform::nearlyEqual(out3.localPosition(), water::shownPosition(3)));
    EXPECT_EQ(out3.tag(), "color1");

    // Water of any other colour counts as colour 2 and waits while the piece is wet.
    Node& other = r.source("color3", {8, 3.95f, 0});
    r.b.frames(2);
    EXPECT_TRUE(in3.activarDiferido);
    EXPECT_EQ(in3.color, 2);

    s.setPosition({-60, 3.95f, 0});  // the feeding sphere moves away: end of the overlap
    r.b.frames(2);
    // The outlet is moved back to its parking position at once but hidden only later, so position
    // and active state are checked at different times.
    EXPECT_TRUE(platform::nearlyEqual(out3.localPosition(), water::parkingPosition(3)));
    EXPECT_EQ(r.junction.hayOrigen, 3) << "the waiting arrival takes the piece once it is dry";
    EXPECT_FALSE(in3.activarDiferido);
    // 1.1 s covers the one-second delay before hiding with a little to spare.
    r.b.run(1.1f);
    EXPECT_FALSE(out3.activeSelf()) << "hidden 1 s after the water left";
    (void)other;
}

// Here the outlet has a fixed place and no parking position. When the feeding sphere is switched
// off rather than moved away, the outlet is hidden within two frames, without the one-second delay
// of FuenteTest. Colour 3 also keeps its number instead of counting as 2.
TEST(WaterOlderInlets, FuenteTest2HidesItsOutletsWhenItsFeedingSphereIsHidden) {
    Rig r;
    Node& out3 = r.sphere(r.piece, "esfera3", {12, 0, 0}, false);
    auto& in1 = r.inlet<water::FuenteTest2>(1, {-8, 0, 0});
    in1.esf[3] = true;
    in1.esfera[3] = &out3;
    in1.materialAzul = std::make_shared<platform::Material>();
    Node& s = r.source("color3", {-8, 3.95f, 0});
    r.b.run(0.6f);
    EXPECT_TRUE(out3.activeSelf());
    EXPECT_EQ(in1.color, 3);
    s.setActive(false);
    r.b.frames(2);
    EXPECT_FALSE(in1.triggered);
    EXPECT_FALSE(out3.activeSelf());
    EXPECT_EQ(r.junction.hayOrigen, 0);
}

// The basin is set to colour 2, so a color1 sphere at its inlet changes neither the inlet nor the
// junction. The wrong sphere is hidden before the right one comes, which leaves one source in the
// inlet for the second half.
TEST(WaterOlderBasins, FuenteCubetaAIgnoresOtherColoursAndFillsWithAJet) {
    Rig r;
    auto& in1 = r.inlet<water::FuenteCubetaA>(1, {-8, 0, 0});
    in1.colorCubeta = 2;
    in1.prefabAguaN[2] = r.clone("CubetaA2");
    in1.prefabFuenteN[2] = r.clone("ChorroA2");
    Node& wrong = r.source("color1", {-8, 3.95f, 0});
    r.b.frames(3);
    EXPECT_FALSE(in1.triggered);
    EXPECT_EQ(r.junction.hayOrigen, 0);
    wrong.setActive(false);
    r.source("color2", {-8, 3.95f, 0});
    // Three frames are far short of the 0.5 s of espera: the junction is taken and the jet made on
    // arrival, with no delay.
    r.b.frames(3);
    EXPECT_EQ(r.junction.hayOrigen, 1);
    ASSERT_NE(in1.Agua2, nullptr);
    EXPECT_TRUE(platform::nearlyEqual(in1.Agua2->localPosition(), {0.11f, 23.12f, -0.16f}, 1e-3f));
}

// A color4 sphere arrives, yet both clones come from index 2 of their lists, and their names prove
// it. Agua1 is the water in the basin and Agua2 the jet, and both must be gone, with the junction
// dry, two frames after the sphere leaves.
TEST(WaterOlderBasins, FuenteCubetaTakesAnyColourAsTwoAndClonesAJet) {
    Rig r;
    Node& out3 = r.sphere(r.piece, "esfera3", water::parkingPosition(3), false);
    auto& in1 = r.inlet<water::FuenteCubeta>(1, {-8, 0, 0});
    in1.esf[3] = true;
    in1.esfera[3] = &out3;
    in1.prefabAguaN[2] = r.clone("Cubeta2");
    in1.prefabFuenteN[2] = r.clone("ChorroCubeta2");
    Node& s = r.source("color4", {-8, 3.95f, 0});
    r.b.run(0.6f);
    EXPECT_EQ(in1.color, 2);
    ASSERT_NE(in1.Agua1, nullptr);
    EXPECT_EQ(in1.Agua1->name(), "Cubeta2(Clone)");
    ASSERT_NE(in1.Agua2, nullptr);
    EXPECT_EQ(in1.Agua2->name(), "ChorroCubeta2(Clone)");
    EXPECT_TRUE(platform::nearlyEqual(out3.localPosition(), water::shownPosition(3)));
    s.setPosition({-60, 3.95f, 0});
    r.b.frames(2);
    EXPECT_EQ(in1.Agua1, nullptr);
    EXPECT_EQ(in1.Agua2, nullptr);
    EXPECT_EQ(r.junction.hayOrigen, 0);
}

// The arriving colour goes into colorCubeta1 and is compared with the basin's colorCubeta. Colour
// 4 is not known here, so the number stays at its starting 0, which does not match 3, and the
// basin stays dry. A color3 sphere gives 3 and fills it.
TEST(WaterOlderBasins, FuenteCubetaCKnowsThreeColours) {
    Rig r;
    auto& in1 = r.inlet<water::FuenteCubetaC>(1, {-8, 0, 0});
    in1.colorCubeta = 3;
    in1.prefabAguaN[3] = r.clone("CubetaC3");
    in1.prefabFuenteN[3] = r.clone("ChorroC3");
    Node& four = r.source("color4", {-8, 3.95f, 0});
    r.b.frames(3);
    EXPECT_EQ(in1.colorCubeta1, 0) << "colour 4 keeps the previous colour number";
    EXPECT_EQ(r.junction.hayOrigen, 0);
    four.setActive(false);
    r.source("color3", {-8, 3.95f, 0});
    r.b.frames(3);
    EXPECT_EQ(r.junction.hayOrigen, 1);
    EXPECT_NE(in1.Agua2, nullptr) << "every fill makes the jet";
}

TEST(WaterOlderBasins, FuenteCubeta2StartsAJetThatACoverRemoves) {
    Rig r;
    Node& jetNode = r.rt.createNode("Fuente1", &r.piece);
    auto& jet = jetNode.add<water::CascadaTest1>();
    // The jet needs a probe distance and the floor mask to notice a block above it. Without them
    // the cover put on level 1 further down could not remove the jet.
    jet.distan_y = 8;
    jet.mascaraSuelo = content::sueloMask();
    for (int c = 1; c <= 4; ++c) jet.prefabFuenteN[c] = r.clone(("Jet" + std::to_string(c)).c_str());
    Node& esferaFuente = r.sphere(r.piece, "esferaFuente1", {0, 5, 0}, false);
    auto& in = r.inlet<water::FuenteCubeta2>(1, {-8, 0, 0});
    in.esf[5] = true;
    in.Fuente1 = &jetNode;
    in.esferaFuente1 = &esferaFuente;
    Node& s = r.source("color2", {-8, 3.95f, 0});
    r.b.run(0.6f);
    // The inlet passes both the switch and the colour on to the jet component, which then makes
    // its clone from the template of that number, here Jet2.
    EXPECT_EQ(jet.activa, 1);
    EXPECT_EQ(jet.color, 2);
    EXPECT_TRUE(esferaFuente.activeSelf());
    ASSERT_NE(jet.fuente, nullptr);
    EXPECT_EQ(jet.fuente->name(), "Jet2(Clone)");
    // A block over the jet removes it; taking the block away makes it again.
    Node& cover = r.b.block("Tapa", 0, 0, 1);
    // The water still feeds the inlet during this part, so only the probe for a cover decides
    // whether the clone exists.
    r.b.frames(2);
    EXPECT_EQ(jet.fuente, nullptr);
    cover.setActive(false);
    r.b.frames(2);
    EXPECT_NE(jet.fuente, nullptr);
    // Hiding the source ends the water itself: the jet is switched off, its clone and sphere go,
    // and the junction is dry again.
    s.setActive(false);
    r.b.frames(3);
    EXPECT_EQ(jet.activa, 0);
    EXPECT_EQ(jet.fuente, nullptr);
    EXPECT_FALSE(esferaFuente.activeSelf());
    EXPECT_EQ(r.junction.hayOrigen, 0);
}

TEST(WaterOlderBasins, FuenteSalidaShowsItsFountainWhileWaterTouchesIt) {
    Rig r;
    Node& fuente = r.rt.createNode("Fuente", &r.piece);
    // The fountain starts hidden, so finding it active later shows that the inlet switched it on.
    fuente.setActive(false);
    // The outlet carries color4 while the water that comes is color1. If the inlet tagged its
    // outlets, the tag check below would see color1.
    Node& out3 = r.sphere(r.piece, "esfera3", water::parkingPosition(3), false, "color4");
    auto& in = r.inlet<water::FuenteSalida>(1, {-8, 0, 0});
    in.Fuente = &fuente;
    in.esf[3] = true;
    in.esfera[3] = &out3;
    Node& s = r.source("color1", {-8, 3.95f, 0});
    r.b.run(0.6f);
    EXPECT_TRUE(fuente.activeSelf());
    EXPECT_TRUE(out3.activeSelf());
    EXPECT_EQ(out3.tag(), "color4") << "outlets keep their template tags";
    s.setPosition({-60, 0, 0});
    r.b.frames(2);
    EXPECT_FALSE(fuente.activeSelf());
    EXPECT_TRUE(platform::nearlyEqual(out3.localPosition(), water::parkingPosition(3)));
}

// This jet needs no inlet and no water: two frames after it is set up it has shown its exit
// sphere, tagged with its own colour, and made its clone. The block above takes only the clone
// away.
TEST(WaterJets, CascadaTest3IsASourceWhileUncovered) {
    Rig r;
    Node& n = r.rt.createNode("Jet", &r.piece);
    Node& salida = r.sphere(n, "esferaSalida", {0, 1, 0}, false);
    auto& jet = n.add<water::CascadaTest3>();
    jet.color = 3;
    jet.esferaSalida = &salida;
    jet.mascaraSuelo = content::sueloMask();
    jet.prefabFuenteN[3] = r.clone("Jet3");
    r.b.frames(2);
    EXPECT_TRUE(salida.activeSelf());
    EXPECT_EQ(salida.tag(), "color3");
    ASSERT_NE(jet.fuente, nullptr);
    EXPECT_TRUE(platform::nearlyEqual(jet.fuente->localPosition(), {0, 1.2f, 0}, 1e-4f));
    r.b.block("Tapa", 0, 0, 1);
    r.b.frames(2);
    EXPECT_EQ(jet.fuente, nullptr);
    EXPECT_TRUE(salida.activeSelf()) << "the exit sphere stays when the jet is covered";
}

// The side is chosen by the cascada2 flag, and no floor mask or block is given, because the
// placement does not depend on a probe. The exit sphere ends 2 units towards plus z and 1.6 down
// in local units.
TEST(WaterOlderCascades, CascadaSalidaBuildsOnceWithDropTwo) {
    Rig r;
    Node& n = r.rt.createNode("Cascada", &r.piece);
    Node& salida = r.sphere(n, "esferaSalida", {}, false);
    auto& c = n.add<water::CascadaSalida>();
    c.cascada2 = true;
    c.esferaSalida = &salida;
    c.prefabCascada = r.clone("Salida");
    r.b.frames(3);
    ASSERT_NE(c.cascada, nullptr);
    EXPECT_TRUE(platform::nearlyEqual(c.cascada->localPosition(), {2.19f, -1.76f, 3.13f}, 1e-4f));
    EXPECT_TRUE(platform::nearlyEqual(salida.localPosition(), {0, -1.6f, 2}, 1e-4f));
    // The pointer is kept to compare with the one three frames later: a rebuilt cascade would be
    // another node.
    Node* first = c.cascada;
    r.b.frames(3);
    EXPECT_EQ(c.cascada, first) << "later frames do nothing";
}

TEST(WaterOlderCascades, CascadaTest4AlwaysProbesTowardsMinusZ) {
    Rig r;
    Node& n = r.rt.createNode("Cascada", &r.piece);
    // With a scale of 10, the exit sphere's local (2, -1.6, 0) is 20 units towards plus x and 16
    // down in the world, one cell over and about two storeys lower.
    n.setLocalScale({10, 10, 10});
    Node& salida = r.sphere(n, "esferaSalida", {}, false);
    Node& marker = r.rt.createNode("esferita");
    auto& c = n.add<water::CascadaTest4>();
    c.cascada3 = true;  // the side changes the placement, not the probe
    c.esferaSalida = &salida;
    c.esferita = &marker;
    c.mascaraSuelo = content::sueloMask();
    c.prefabCascada = r.clone("Casc4");
    // The block stands towards minus z and two levels down, while the side flag points towards
    // plus x. It can be found only if the probe ignores the flag.
    r.b.block("Abajo", 0, -20, -2);
    r.b.frames(2);
    EXPECT_EQ(c.altura, 2);
    ASSERT_NE(c.cascada, nullptr);
    EXPECT_TRUE(platform::nearlyEqual(c.cascada->localPosition(), {3.13f, -1.57f, 0}, 1e-4f));
    EXPECT_TRUE(platform::nearlyEqual(c.cascada->localScale(), {0.3f, 0.22f, 0.2f}, 1e-4f));
    EXPECT_TRUE(platform::nearlyEqual(salida.localPosition(), {2, -1.6f, 0}, 1e-4f));
    // The marker shows where the probe ended: 20 units towards minus z and 16 down, the same
    // distances as the exit sphere but in the other direction.
    EXPECT_TRUE(platform::nearlyEqual(marker.position(), n.position() + Vec3{0, -16, -20}, 1e-3f));
}

// The test goes through three states of one cascade: no floor within reach, a floor one level
// down, and a change of colour while it runs. Each is picked up by the frames that follow, with no
// call from the test.
TEST(WaterOlderCascades, CascadaTestBShowsItsEndPlaneWithoutFloorAndBuildsByColour) {
    Rig r;
    Node& n = r.rt.createNode("Cascada", &r.piece);
    n.setLocalScale({10, 10, 10});
    Node& salida = r.sphere(n, "esferaSalida", {}, false);
    Node& fin = r.rt.createNode("planoFin", &n);
    fin.add<platform::MeshRenderer>();
    fin.setActive(false);
    auto& c = n.add<water::CascadaTestB>();
    c.cascada1 = true;
    c.color = 2;
    c.esferaSalida = &salida;
    c.planoFin = &fin;
    c.mascaraSuelo = content::sueloMask();
    for (int k = 1; k <= 3; ++k) {
        c.materialColor[k] = std::make_shared<platform::Material>();
        c.prefabCas_1[k] = r.clone(("CascB" + std::to_string(k)).c_str());
        // The two lists differ by drop, one level or two, and both are indexed by colour. The
        // suffix _2 in the name would show if the wrong list had been used.
        c.prefabCas_2[k] = r.clone(("CascB" + std::to_string(k) + "_2").c_str());
    }
    r.b.frames(2);
    // An altura of -1 means that no floor was found. The end plane is shown then, and it goes away
    // once there is a floor to land on.
    EXPECT_EQ(c.altura, -1);
    EXPECT_TRUE(fin.activeSelf());
    r.b.block("Abajo", -20, 0, -1);
    r.b.frames(2);
    EXPECT_EQ(c.altura, 1);
    EXPECT_FALSE(fin.activeSelf());
    ASSERT_NE(c.cascada, nullptr);
    EXPECT_EQ(c.cascada->name(), "CascB2(Clone)");
    EXPECT_TRUE(salida.activeSelf());
    EXPECT_EQ(salida.tag(), "color2");
    c.color = 3;
    // One frame is enough to replace the clone after the colour number changes, with the floor
    // left as it was.
    r.b.frames(1);
    EXPECT_EQ(c.cascada->name(), "CascB3(Clone)");
}

TEST(WaterOlderCascades, EndCascadaShowsTheCascadeSpheres) {
    Rig r;
    Node& casc = r.rt.createNode("Cascada", &r.piece);
    Node& a = r.sphere(casc, "esferaCas1", {}, false);
    Node& other = r.sphere(casc, "esferaOtra", {}, false);
    Node& end = r.rt.createNode("fin", &casc);
    auto& e = end.add<water::EndCascada>();
    // The operation is called by its name and returns true when the component knows it. It works
    // at once, without a frame, on the siblings of its own node: esferaCas1 is shown and
    // remembered, while esferaOtra is left hidden.
    EXPECT_TRUE(e.callOperation("activaEsferaSalida", {}));
    EXPECT_TRUE(a.activeSelf());
    EXPECT_FALSE(other.activeSelf());
    EXPECT_EQ(e.esferaSalida, &a);
}

// ---------------------------------------------------------------- current inlets in detail

TEST(WaterChannel, TPieceFedAtSideOneShowsItsOutletsAndArms) {
    Board b;
    b.fountain(0, 0, 0, 1, {3});
    Node& t = b.channel(20, 0, 0, {1, 2, 3}, {1, 3, 5, 0});
    auto surface = [&](const char* name) { return Board::agua(t)->child(name); };
    b.frames(3);
    EXPECT_FALSE(surface("plano1")->activeSelf());
    b.run(0.3f);  // past espera1
    for (const char* arm : {"plano1", "plano2", "plano3"}) EXPECT_TRUE(surface(arm)->activeSelf()) << arm;
    // The piece has sides 1, 2 and 3, so the fourth arm stays hidden even when the piece is full.
    EXPECT_FALSE(surface("plano4")->activeSelf());
    EXPECT_TRUE(surface("planoCentro")->activeSelf()) << "centre direction 1 uses the odd-code surface";
    EXPECT_FALSE(Board::outlet(t, 2)->activeSelf()) << "outlets wait for espera";
    b.run(0.3f);
    EXPECT_TRUE(Board::outlet(t, 2)->activeSelf());
    EXPECT_TRUE(Board::outlet(t, 3)->activeSelf());
    // Side 1 is where the water comes in, so its outlet must not open.
    EXPECT_FALSE(Board::outlet(t, 1)->activeSelf());
    // The arm surfaces take the colour's arm material and the scroller speed.
    auto* r = surface("plano2")->get<platform::MeshRenderer>();
    EXPECT_EQ(r->sharedMaterial()->color.b, content::waterMaterial(1)->color.b);
    EXPECT_FLOAT_EQ(surface("plano2")->get<water::scrollTest1>()->scrollSpeed_X, 0.8f);
    EXPECT_EQ(Board::inlet<water::FuenteTest1>(t, 1)->Agua1, nullptr)
        << "the inflow goes once the surfaces show";
}

TEST(WaterChannel, AVolumeOfAnotherLayerPassingThroughKeepsTheCascadesDown) {
    Board b;
    b.fountain(0, 0, 0, 1, {3});
    Node& a = b.channel(20, 0, 0, {1, 3});
    // The passing body has to come after the water has reached the inlet and before the outlets
    // open, so only three frames run here.
    b.frames(3);
    // Another piece's body (not a sensor sphere) enters and leaves the inlet while it fills.
    Node& passing = b.rt.createNode("paso");
    // No layer is set on this node, so it is not on the water layer, and its box still overlaps
    // the inlet.
    auto& v = passing.add<platform::BoxVolume>();
    v.size = {1, 1, 1};
    passing.setPosition(Board::inletNode(a, 1)->position());
    b.frames(2);
    passing.setPosition({200, 0, 200});
    b.run(0.6f);
    EXPECT_TRUE(Board::outlet(a, 3)->activeSelf()) << "outlets show regardless";
    // The outlet sphere and the cascade on the same side are decided separately: the end of an
    // overlap with something that is not water stops the cascade alone.
    EXPECT_FALSE(Board::cascade(a, 3)->activeSelf());
}

TEST(WaterChannel, ASphereShownInsideADryInletFillsThePiece) {
    Board b;
    Node& a = b.channel(20, 0, 0, {1, 3});
    b.frames(2);
    Node& root = b.rt.createNode("fuente");
    Node& s = b.rt.createNode("esfera", &root);
    s.add<platform::SphereVolume>().isTrigger = true;
    s.setLayer(water::objetoLayer());
    s.setTag("color4");
    // The sphere is hidden before it is moved onto the inlet, so nothing has entered it yet, and
    // the first check finds the piece dry. Showing it in place must then count as an arrival,
    // although nothing moves.
    s.setActive(false);
    s.setPosition(Board::inletNode(a, 1)->position());
    b.frames(2);
    EXPECT_FALSE(Board::wet(a));
    s.setActive(true);
    b.frames(2);
    EXPECT_EQ(Board::junction(a).hayColor, "color4");
}

TEST(WaterChannel, SecondSphereAtACentreInletIsForgottenAtTheNextProbe) {
    Board b;
    // Two fountains on level 1, at x 0 and x 40, both pour onto the middle of the piece at x 20 on
    // level 0, so its centre inlet counts two feeding spheres.
    b.fountain(0, 0, 1, 1, {3});
    Node& second = b.fountain(40, 0, 1, 1, {1});
    Node& low = b.channel(20, 0, 0, {1, 3, 5});
    b.run(1.0f);
    auto* centre = Board::inlet<water::FuenteTest1>(low, 5);
    ASSERT_EQ(centre->numOrigen5, 2);
    // The second cascade's sphere goes (its fountain is taken away) without an end report.
    for (Node* c : Board::agua(second)->children())
        if (Node* s = c->child("esfera1")) s->setActive(false);
    // No end of overlap is reported, so the count can be corrected only by the inlet's own
    // repeated probe, and 105 frames leave time for one. The clone for the second water goes too,
    // while the first fountain keeps the piece wet.
    b.frames(105);
    EXPECT_EQ(centre->numOrigen5, 1);
    EXPECT_EQ(centre->Agua2, nullptr);
    EXPECT_TRUE(Board::wet(low));
}

TEST(WaterChannel, TwoColoursAtACentreInletShowTheMeetingSphere) {
    Board b;
    b.fountain(0, 0, 1, 1, {3});
    Node& later = b.fountain(40, 0, 1, 2, {1});
    Node& low = b.channel(20, 0, 0, {1, 3, 5});
    // Two frames set the board up with both fountains, and the second is then hidden so that the
    // order of arrival is certain. Had colour 2 come first, the junction would hold color2.
    b.frames(2);
    later.setActive(false);  // colour 2 comes once colour 1 is in the piece
    b.run(1.0f);
    later.setActive(true);
    b.frames(3);
    auto* centre = Board::inlet<water::FuenteTest1>(low, 5);
    // The second colour does not take the piece over. The junction keeps the first, and the
    // meeting is shown by the clone in Agua2 and by the unionAguas5 flag.
    EXPECT_EQ(Board::junction(low).hayColor, "color1");
    ASSERT_NE(centre->Agua2, nullptr);
    EXPECT_EQ(centre->Agua2->name(), "AguaUnionEsfera(Clone)");
    EXPECT_TRUE(centre->unionAguas5);
    EXPECT_TRUE(platform::nearlyEqual(centre->Agua2->localPosition(), {0, -2.4f, 0}, 1e-3f));
}

TEST(WaterGoal, OutletsAlongTheFlowFirstThenAcrossIt) {
    Board b;
    b.fountain(0, 0, 0, 1, {3});
    Node& g = b.goal(20, 0, 0, 0, 3, {1, 2, 3, 4}, {1, 3, 5, 7});
    // This moment must fall between the two openings, which are only 0.1 s apart. Water enters at
    // side 1, so side 3 lies straight ahead and is open by now, while sides 2 and 4 are still
    // shut.
    b.run(0.56f);
    EXPECT_TRUE(Board::outlet(g, 3)->activeSelf()) << "along the flow";
    EXPECT_FALSE(Board::outlet(g, 2)->activeSelf());
    EXPECT_FALSE(Board::outlet(g, 4)->activeSelf());
    b.run(0.1f);
    EXPECT_TRUE(Board::outlet(g, 2)->activeSelf()) << "across it, 0.1 s later";
    EXPECT_TRUE(Board::outlet(g, 4)->activeSelf());
    // The side the water came in by stays shut in both stages.
    EXPECT_FALSE(Board::outlet(g, 1)->activeSelf());
}

// Water of colour `tag` loose on the water layer, parked off the board until a test moves it
// onto an inlet.
Node& looseWater(Board& b, const char* tag) {
    // The volume is a trigger on the water layer with a colour tag, which is what an inlet takes
    // for arriving water. It belongs to no piece, so the tests alone decide when it comes and
    // goes.
    Node& n = b.rt.createNode(tag);
    n.add<platform::SphereVolume>().isTrigger = true;
    n.setLayer(water::objetoLayer());
    n.setTag(tag);
    n.setPosition({200, 0, 200});
    return n;
}

// A second colour that touches a filling goal inlet and leaves before the meeting is due leaves
// no meeting clone behind and does not mark the inlet wet again.
TEST(WaterGoal, ALateMeetingAfterTheSecondColourLeftDoesNothing) {
    Board b;
    Node& g = b.goal(20, 0, 0, 0, 1, {1, 3});  // any colour, no jet
    b.frames(2);
    Node& one = looseWater(b, "color1");
    Node& two = looseWater(b, "color2");
    auto* in3 = Board::inlet<water::FuenteTest3>(g, 3);
    one.setPosition(Board::inletNode(g, 3)->position());
    b.frames(2);
    ASSERT_EQ(Board::junction(g).hayOrigen, 3) << "colour 1 fills the piece from side 3";
    // Colour 2 touches side 3 too while the piece is still filling, and goes within the delay.
    two.setPosition(Board::inletNode(g, 3)->position());
    // Two frames are enough for the touch to be noticed and the meeting to be put off, but far too
    // short for it to fall due.
    b.frames(2);
    two.setPosition({200, 0, 200});
    one.setPosition({200, 0, 200});  // and colour 1 goes as well: the inlet is dry
    b.frames(2);
    ASSERT_FALSE(in3->triggered);
    // The put-off meeting comes due during this run. It has to look again at whether the inlet is
    // still fed, because both spheres left after it was set up.
    b.run(3.0f);  // past the meeting delay
    EXPECT_FALSE(in3->triggered) << "the late meeting does not bring the water back";
    EXPECT_EQ(in3->Agua2, nullptr) << "no meeting clone without a feeding sphere";
    EXPECT_NE(Board::junction(g).hayOrigen, 3);
}

// A refused arrival makes the goal inlet deaf to the end of every overlap until water of its
// colour arrives again: the accepted water leaving unnoticed keeps the piece wet.
TEST(WaterGoal, AnInletWhoseLastArrivalWasRefusedIgnoresTheEndOfOverlaps) {
    Board b;
    // The fourth argument is the goal's colour: 2 takes only color2, where the 0 of the earlier
    // goals takes any.
    Node& g = b.goal(20, 0, 0, 2, 3, {1, 3});
    b.frames(2);
    Vec3 at = Board::inletNode(g, 1)->position();
    Node& two = looseWater(b, "color2");
    Node& one = looseWater(b, "color1");
    auto* in = Board::inlet<water::FuenteTest3>(g, 1);
    two.setPosition(at);
    b.frames(2);
    ASSERT_EQ(Board::junction(g).hayOrigen, 1);
    one.setPosition(at);
    b.frames(2);
    // This flag holds the verdict on the latest arrival, not on the sphere that leaves. Colour 2
    // was let in and then colour 1 refused, so it is false when colour 2 goes, and that end is
    // skipped.
    EXPECT_FALSE(in->dejarpasar);
    two.setPosition({200, 0, 200});
    b.frames(2);
    EXPECT_EQ(Board::junction(g).hayOrigen, 1) << "the end of the accepted overlap goes unnoticed";
    EXPECT_TRUE(in->triggered);
    // The new arrival sets the flag again, so the next end dries the piece, even though the
    // refused colour 1 sphere is still standing in the inlet.
    two.setPosition(at);  // accepted again: the next end counts
    b.frames(2);
    two.setPosition({200, 0, 200});
    b.frames(2);
    EXPECT_EQ(Board::junction(g).hayOrigen, 0);
    EXPECT_FALSE(in->triggered);
}

// The basin is fed from side 1 by colour 2 through a channel and touched at side 3 by colour 1.
// Lifting the channel cuts off the right water, and the junction's probe must not take the wrong
// sphere as a replacement.
TEST(WaterBasinSearch, BasinJunctionIgnoresOtherColoursAtTheProbe) {
    Board b;
    b.fountain(0, 0, 0, 2, {3});
    Node& a = b.channel(20, 0, 0, {1, 3});
    Node& basin = b.basin(40, 0, 0, 2);
    b.fountain(60, 0, 0, 1, {1});  // colour 1 at side 3 of the basin
    b.run(2.0f);
    ASSERT_EQ(Board::junction(basin).hayOrigen, 1);
    b.lift(a);
    b.run(0.5f);
    EXPECT_EQ(Board::junction(basin).hayOrigen, 0) << "the colour-1 sphere at side 3 does not count";
    // The helper returns the base junction type. The cast is unchecked and holds only because a
    // basin's junction is an AguasControlB.
    EXPECT_EQ(static_cast<water::AguasControlB&>(Board::junction(basin)).colorCubeta, "color2");
    EXPECT_EQ(b.markers(), 0);
}

// ---------------------------------------------------------------- visuals

TEST(WaterVisuals, ScrollerOffsetKeepsTheSignOfItsArgument) {
    Board b;
    Node& n = b.rt.createNode("plano");
    auto& r =
        n.add<platform::MeshRenderer>(platform::meshes::plane(1, 1), std::make_shared<platform::Material>());
    auto& s = n.add<water::scrollTest1>();
    s.rend = &r;
    s.scrollSpeed_X = -0.8f;
    s.offsetInicialX = 0.5f;
    b.rt.flushFirstRuns();
    b.run(1.0f);
    // The time is read from the runtime, not assumed to be 1 s, since the offset follows the
    // runtime's whole clock.
    float t = float(b.rt.time());
    // The remainder keeps the sign of the dividend: at a time of 1 s, 0.5 - 0.8 is -0.3 and stays
    // -0.3 instead of wrapping to 0.7.
    EXPECT_NEAR(s.offsetX, std::fmod(0.5f - 0.8f * t, 1.0f), 1e-4f);
    EXPECT_LT(s.offsetX, 0.0f);
    EXPECT_FLOAT_EQ(r.material().mainTextureOffset.x, s.offsetX);
}

TEST(WaterVisuals, SphereInsideACascadeTakesItsColourAndScrollsVertically) {
    Board b;
    // The sphere and the water sheet are siblings under a node named like a cascade clone. The
    // scroller on the sphere finds the sheet's colour there, and the blue of 0.9 sets it apart
    // from the sphere's own material.
    Node& casc = b.rt.createNode("Cascada1_1(Clone)");
    Node& sheet = b.rt.createNode("agua", &casc);
    auto sheetMat = std::make_shared<platform::Material>(platform::Color{0.1f, 0.2f, 0.9f, 1});
    sheet.add<platform::MeshRenderer>(platform::meshes::quad(1, 1), sheetMat);
    Node& sphere = b.rt.createNode("Sphere", &casc);
    auto& r = sphere.add<platform::MeshRenderer>(platform::meshes::sphere(1),
                                                 std::make_shared<platform::Material>());
    auto& s = sphere.add<water::scrollTest1>();
    s.rend = &r;
    s.scrollSpeed_Y = 0.1f;
    s.tipoOffset = 2;
    b.run(0.5f);
    EXPECT_TRUE(s.b);
    EXPECT_FLOAT_EQ(r.material().color.b, 0.9f);
    // With tipoOffset 2 the vertical speed is multiplied by 5 and starts from 0.5: at 0.5 s the
    // offset is 0.5 + 0.5 * 0.1 * 5, which is 0.75.
    EXPECT_NEAR(s.offsetY, std::fmod(0.5f + float(b.rt.time()) * 0.1f * 5, 1.0f), 1e-4f);
}

TEST(WaterVisuals, ObjectColorsAndSkyWithOneChoicePickIndexZero) {
    Board b;
    // The capture has to exist before the frames run, or the line with the chosen number would be
    // missed.
    platform::log::Capture log;
    platform::renderSettings().sky = platform::Material::makeSky();
    Node& backdrop = b.rt.createNode("fondo");
    backdrop.add<platform::MeshRenderer>(platform::meshes::quad(1, 1),
                                         std::make_shared<platform::Material>());
    Node& fx = b.rt.createNode("particulas");
    fx.setActive(false);
    auto mat = std::make_shared<platform::Material>(platform::Color{0.3f, 0.3f, 0.3f, 1}, "Fondo1");
    Node& holder = b.rt.createNode("ObjectColors");
    auto& oc = holder.add<water::ObjectColors>();
    // Each list to choose from has a single entry, so the random pick can give only index 0 and
    // the results are fixed.
    oc.AllSceneObject = {&backdrop};
    oc.objectMat = {mat};
    oc.allParticle = {&fx};
    auto& sky = holder.add<water::skyboxColorchange>();
    sky.allcolor = {platform::Color{0.2f, 0.4f, 0.6f, 1}};
    sky.particles = {&fx};
    b.run(0.3f);
    EXPECT_EQ(oc.randNo(), 0);
    EXPECT_EQ(backdrop.get<platform::MeshRenderer>()->sharedMaterial(), mat);
    EXPECT_TRUE(fx.activeSelf());
    EXPECT_TRUE(log.contains("Number is:=0"));
    // The sky component writes the chosen colour into the tint of the sky material set above, and
    // green 0.4 is the value from its one entry.
    EXPECT_FLOAT_EQ(platform::renderSettings().sky->getColor("_Tint").g, 0.4f);
    // The render settings are global and outlive the board, so the sky is cleared here for the
    // tests that run later.
    platform::renderSettings().reset();
}

}  // namespace
}  // namespace watertest
