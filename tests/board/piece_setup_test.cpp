// Piece set-up seen through the loader: materials, plants, tags, layers and the water controller
// that each family's behaviour gives a piece built from a level record.
#include <gtest/gtest.h>

#include <cmath>

#include "support/loader_scene.h"
#include "platform/collision.h"
#include "water/wiring.h"

namespace boardtest {
namespace {

using platform::Node;
using platform::Vec3;

// Loads pieces with chosen names and codes and inspects the node tree that their set-up leaves:
// renderer materials, plant clones, layers and the attached water controller. Single pieces go
// through loadOne(), while combinations that no code can produce are made by wrapping a stock
// template with defineTemplate() and handing that template to startLoader(). Tables of cases drive
// the parameterised tests, one row per test. Static modes such as var_design and parte are read
// while pieces or floors are set up, so tests assign them first. The last tests leave the loader
// aside and switch floor and volume behaviours on and off directly.
constexpr Vec3 kGround{0, 3.95f, 0};
// Sits 11.87 - 3.95 = 7.92 above kGround. The height matters for side plants, which are longer on
// a raised block than on one at ground level.
constexpr Vec3 kUpOne{0, 11.87f, 0};

// Turns a layer name into the value that Node::layer() returns, so the tables can use readable
// names.
int layer(const char* name) {
    return board::layerOf(name);
}

// ---- materials ----

struct MaterialCase {
    const char* piece;
    // The code goes through the loader, so a row tests the path from code to flags to material,
    // not the material choice alone.
    const char* code;
    const char* body;      // the node that takes the material
    const char* material;  // expected material name
};

class Materials : public BoardTest, public ::testing::WithParamInterface<MaterialCase> {};

// The stone, earth, grass or brick part of the material name depends on the piece, and the rest on
// its flags. The number in a material name is not the code: on PiedraTe, code "6" shows
// PiedraTextura4 and code "4" shows PiedraTextura2.
TEST_P(Materials, BodyShowsTheMaterialOfItsFlags) {
    const MaterialCase& c = GetParam();
    Node* piece = loadOne(c.piece, kUpOne, c.code);
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(materialName(piece->child(c.body)), c.material) << c.piece << " " << c.code;
}

INSTANTIATE_TEST_SUITE_P(Families, Materials,
                         ::testing::Values(
                             // Channel blocks: a movable block shows textures 2 and 3 only.
                             MaterialCase{"BloqueRecta", "N", "objeto", "Hierba"},
                             MaterialCase{"BloqueRecta", "A", "objeto", "HierbaTextura2"},
                             MaterialCase{"PiedraTe", "B", "objeto", "PiedraTextura3"},
                             MaterialCase{"PiedraTe", "Y", "objeto", "PiedraFijo"},
                             MaterialCase{"PiedraTe", "6", "objeto", "PiedraTextura4"},
                             MaterialCase{"PiedraTe", "8", "objeto", "PiedraTextura5"},
                             MaterialCase{"PiedraTe", "C", "objeto", "PiedraTextura6"},
                             MaterialCase{"PiedraTe", "4", "objeto", "PiedraTextura2"},
                             // Fountains and lateral bricks: each flag on its own.
                             MaterialCase{"Tierra3b", "Y", "objetoRenderer", "TierraFijo"},
                             MaterialCase{"Tierra3b", "3", "objetoRenderer", "TierraTextura3"},
                             MaterialCase{"LadrilloLateral2", "7", "objetoRenderer", "LadrilloTextura4"},
                             // Stone fountain.
                             MaterialCase{"PiedraFuente5", "8", "objeto", "PiedraTextura5"},
                             MaterialCase{"PiedraFuente5", "N", "objeto", "Piedra"},
                             // Fixed blocks only change when fixed.
                             MaterialCase{"BloqueTierraFijo", "2", "objeto", "TierraTextura2"},
                             MaterialCase{"BloquePilars", "Y", "pilar3", "PiedraFijo"},
                             // Basins: fixed material on the body and the rim.
                             MaterialCase{"CubaFuente1", "N", "objeto", "Piedra"}));

TEST_F(BoardTest, FixedPieceWithTexturesThreeAndSixShowsTheFifthTextureMaterial) {
    // No single code carries both flags; the designer can leave a piece so.
    rt.defineTemplate("CruzTresSeis", [this](Node& root) {
        rt.findTemplate("PiedraCruz")->build(root);
        auto* b = root.get<board::ControlPieza>();
        // All three flags are set on the template, and the entry below names no code, so they are
        // still in place when the material is chosen. The pair of textures 3 and 6 has a result of
        // its own, the material numbered 5.
        b->esPiezaFija = b->esTextura3 = b->esTextura6 = true;
    });
    packageLevel(record({{"CruzTresSeis", kUpOne}}));
    startLoader({rt.findTemplate("CruzTresSeis")});
    ASSERT_EQ(livePieces().size(), 1u);
    EXPECT_EQ(materialName(livePieces()[0]->child("objeto")), "PiedraTextura5");
}

TEST_F(BoardTest, FixedBasinTakesBothFixedMaterialsAndFixedPillarsLeaveTheSlab) {
    // A basin cannot be fixed through its code, since "Y" leaves the flags of CubaFuente1 clear.
    // The flag is therefore set on a wrapped template.
    rt.defineTemplate("CubaFija", [this](Node& root) {
        rt.findTemplate("CubaFuente3")->build(root);
        root.get<board::ControlPiezaCubetaB>()->esPiezaFija = true;
    });
    packageLevel(record({{"CubaFija", kGround}, {"BloquePilars", {20, 3.95f, 0}}}));
    startLoader({rt.findTemplate("CubaFija"), rt.findTemplate("BloquePilars")});
    auto pieces = livePieces();
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(materialName(pieces[0]->child("objeto")), "PiedraFijo");
    EXPECT_EQ(materialName(pieces[0]->child("borde")), "CubetaBordeFijo");
    // The entry has no code, yet the four pillars show the fixed material, so here the fixed state
    // comes from the template.
    for (const char* p : {"pilar1", "pilar2", "pilar3", "pilar4"})
        EXPECT_EQ(materialName(pieces[1]->child(p)), "PiedraFijo");
    // The slab is on the default layer, where fixed bodies belong in play.
    EXPECT_EQ(pieces[1]->child("objeto")->layer(), platform::layers::kDefault);
}

// "Col4" in the name selects Disco4. "CuFuenteH" has no colour suffix, so its colour stays 0 and
// the disc shows the base material.
TEST_F(BoardTest, GoalDiscTakesTheColourOfTheName) {
    packageLevel(record({{"CuFuenteCol4(Clone)", kGround}, {"CuFuenteH(Clone)", {20, 3.95f, 0}}}));
    startLoader();
    auto pieces = livePieces();
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(materialName(pieces[0]->child("circulo")), "Disco4");
    EXPECT_EQ(pieces[1]->get<board::ControlPiezaC>()->color, 0);
    EXPECT_EQ(materialName(pieces[1]->child("circulo")), "DiscoBase");
    // The controller exists only if its template is available, so the colour it received is
    // checked just when there is one.
    if (Node* agua = pieces[1]->get<board::ControlPiezaC>()->agua()) {
        auto* w = agua->getInChildren<water::AguaControlC>(true);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->colorCubeta, 0);
    }
}

// ---- plants ----

int count(const Node& piece, const char* plant) {
    // The cast keeps the comparison with the int columns of the tables free of a signed and
    // unsigned mix.
    return static_cast<int>(clonesNamed(piece, plant).size());
}

TEST_F(BoardTest, GrassBlockOnTheGroundGetsShortSidePlantsAndOneLevelUpLongOnes) {
    packageLevel(record({{"BloqueFijo_a", kGround, "4"}, {"BloqueFijo_b", {20, 11.87f, 0}, "4"}}));
    startLoader();
    auto pieces = livePieces();
    ASSERT_EQ(pieces.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        auto sides = clonesNamed(*pieces[i], content::kPlantaMata);
        ASSERT_EQ(sides.size(), 4u);
        for (Node* s : sides) {
            EXPECT_FLOAT_EQ(s->localPosition().y, i == 0 ? -0.06f : -0.66f);
            EXPECT_FLOAT_EQ(s->localScale().y, i == 0 ? 0.8f : 2.0f);
        }
        ASSERT_EQ(count(*pieces[i], content::kPlantaCesped), 1);
        Node* top = clonesNamed(*pieces[i], content::kPlantaCesped)[0];
        EXPECT_TRUE(platform::nearlyEqual(top->localPosition(), {0, 0.3f, 0}));
        EXPECT_TRUE(platform::nearlyEqual(top->localScale(), {2, 1, 2}));
        // Rotations are compared by the angle between them, which absorbs rounding and does not
        // depend on the sign of the quaternion.
        EXPECT_LT(platform::angleBetween(top->rotation(), platform::Quat::euler(-90, 0, 0)), 0.01f);
    }
}

// The order of the clones is part of the check, because index i must match both tables: first the
// -x face, then +z, +x and -z.
TEST_F(BoardTest, SidePlantsSitOnTheFacesTurnedOutwards) {
    Node* piece = loadOne("BloqueFijo", kUpOne, "4");
    ASSERT_NE(piece, nullptr);
    auto sides = clonesNamed(*piece, content::kPlantaMata);
    ASSERT_EQ(sides.size(), 4u);
    const std::vector<Vec3> at = {
        {-1.01f, -0.66f, 0}, {0, -0.66f, 1.01f}, {1.01f, -0.66f, 0}, {0, -0.66f, -1.01f}};
    // The turn and the position agree: the sine and cosine of the turn, times 1.01, give x and z.
    // For -90 that is (-1.01, 0), and for 180 it is (0, -1.01).
    const std::vector<float> turn = {-90, 0, 90, 180};
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(platform::nearlyEqual(sides[i]->localPosition(), at[i])) << i;
        EXPECT_LT(platform::angleBetween(sides[i]->rotation(), platform::Quat::euler(0, turn[i], 0)), 0.01f)
            << i;
    }
    // In world units the side plants stand on the faces of the 20-wide block.
    EXPECT_NEAR(sides[0]->position().x, -10.1f, 1e-3f);
}

struct PlantCase {
    const char* piece;
    const char* code;
    // Expected numbers of flowers, bushes, grass tops and climbing plants, in that order.
    int flores, matas, cesped, enredaderas;
};

class Plants : public BoardTest, public ::testing::WithParamInterface<PlantCase> {};

// The four kinds are counted separately, so a side planted with the wrong kind shows up in two
// counts at once. BloqueCurva3 with code "4" has two open and two closed sides, which gives 2
// flowers, 2 bushes and 1 top.
TEST_P(Plants, PlantsFollowOpeningsAndNames) {
    const PlantCase& c = GetParam();
    Node* piece = loadOne(c.piece, kUpOne, c.code);
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(count(*piece, content::kPlantaFlor), c.flores) << c.piece;
    EXPECT_EQ(count(*piece, content::kPlantaMata), c.matas) << c.piece;
    EXPECT_EQ(count(*piece, content::kPlantaCesped), c.cesped) << c.piece;
    EXPECT_EQ(count(*piece, content::kPlantaEnredadera), c.enredaderas) << c.piece;
}

INSTANTIATE_TEST_SUITE_P(
    Families, Plants,
    ::testing::Values(
        // "Bloque" channel: flowers on open sides, bushes on closed sides, a grass top.
        PlantCase{"BloqueCurva3", "4", 2, 2, 1, 0},
        // Without "Bloque" in the name the open sides stay bare and there is no top.
        PlantCase{"PiedraCurva3", "4", 0, 2, 0, 0},
        // A movable piece gets no plants; texture 4 cleared gets none either.
        PlantCase{"BloqueCurva3", "A", 0, 0, 0, 0}, PlantCase{"BloqueCurva3", "6", 0, 0, 0, 0},
        // Goal piece: flowers only on open sides whose centre direction is 1, never a top.
        PlantCase{"CuFuenteGCol1", "4", 1, 2, 0, 0}, PlantCase{"CuFuenteCol1", "4", 1, 0, 0, 0},
        // Fountains: brick gets one climbing plant; block gets sides by cascades and a top.
        PlantCase{"LadrilloFuente1b", "4", 0, 0, 0, 1}, PlantCase{"Bloque2c", "4", 3, 1, 1, 0},
        PlantCase{"Hierba2c", "4", 0, 0, 0, 0},
        // Lateral brick: one climbing plant; fixed blocks other than "BloqueFijo": none.
        PlantCase{"LadrilloLateral3", "4", 0, 0, 0, 1}, PlantCase{"BloqueTierraFijo", "4", 0, 0, 0, 0}));

struct TurnCase {
    const char* piece;
    // Turn about the vertical axis, in degrees.
    float turn;
    // Expected local scale, which is 1 on fountain bricks and 10 on lateral bricks.
    float scale;
};

class PlantTurns : public BoardTest, public ::testing::WithParamInterface<TurnCase> {};

// Fountain bricks take the turn from their cascade sides and lateral bricks from the number in
// their name. Where several sides have a cascade, the highest one decides: sides 1, 2 and 3 give 0
// degrees, whereas side 4 gives 90.
TEST_P(PlantTurns, ClimbingPlantIsTurnedByCascadesOrName) {
    const TurnCase& c = GetParam();
    Node* piece = loadOne(c.piece, kUpOne, "4");
    ASSERT_NE(piece, nullptr);
    auto plants = clonesNamed(*piece, content::kPlantaEnredadera);
    ASSERT_EQ(plants.size(), 1u);
    // An angle makes -180 and 180 the same turn, which the row for LadrilloLateral3 relies on.
    EXPECT_LT(platform::angleBetween(plants[0]->rotation(), platform::Quat::euler(0, c.turn, 0)), 0.01f)
        << c.piece;
    EXPECT_FLOAT_EQ(plants[0]->localScale().x, c.scale);
    EXPECT_TRUE(platform::nearlyEqual(plants[0]->localPosition(), {0, 0, 0}));
}

INSTANTIATE_TEST_SUITE_P(Cases, PlantTurns,
                         ::testing::Values(TurnCase{"LadrilloFuente3a", 0, 1},   // side 3 only
                                           TurnCase{"LadrilloFuente3c", 0, 1},   // 1, 2, 3: the highest wins
                                           TurnCase{"LadrilloFuente3d", 90, 1},  // 4 wins
                                           TurnCase{"LadrilloLateral1", 0, 10},
                                           TurnCase{"LadrilloLateral2", 90, 10},
                                           TurnCase{"LadrilloLateral3", -180, 10},
                                           TurnCase{"LadrilloLateral4", -90, 10}));

// Texture 4 alone is not enough for plants; the piece must be fixed as well. Code "A" leaves the
// texture 4 flag from the template untouched, so the flag is on while the piece stays movable, a
// state the plant table above does not reach.
TEST_F(BoardTest, MovableBlockWithTextureFourGetsNoPlants) {
    rt.defineTemplate("BloqueRectaFlores", [this](Node& root) {
        rt.findTemplate("BloqueRecta")->build(root);
        root.get<board::ControlPieza>()->esTextura4 = true;
    });
    packageLevel(record({{"BloqueRectaFlores", kGround, "A"}}));
    startLoader({rt.findTemplate("BloqueRectaFlores")});
    ASSERT_EQ(livePieces().size(), 1u);
    Node* piece = livePieces()[0];
    EXPECT_TRUE(piece->get<board::ControlPieza>()->esTextura4);
    EXPECT_EQ(count(*piece, content::kPlantaFlor) + count(*piece, content::kPlantaMata) +
                  count(*piece, content::kPlantaCesped),
              0);
    // Code "A" switches texture 2 on, and that is what a movable block shows; the texture 4 flag
    // has no effect on its material.
    EXPECT_EQ(materialName(piece->child("objeto")), "HierbaTextura2");
    EXPECT_EQ(piece->child("objeto")->layer(), layer("bloque"));
}

// ---- tags and layers ----

struct LayerCase {
    const char* piece;
    const char* code;
    // The child whose tag and layer are checked: "objeto" on some pieces and "objetoCollider" on
    // others. The root keeps the tag "Pieza" in either case.
    const char* body;
    const char* tag;
    const char* layer;  // nullptr: the default layer
};

class Layers : public BoardTest, public ::testing::WithParamInterface<LayerCase> {};

// Being fixed decides the layer of a channel block, not having a texture: BloqueRecta with "A"
// stays on "bloque", while "Y" moves it to the default layer. Basins, goals and bricks go to
// "Suelo1" instead.
TEST_P(Layers, BodiesGoToTheirTagAndLayerInPlay) {
    const LayerCase& c = GetParam();
    Node* piece = loadOne(c.piece, kGround, c.code);
    ASSERT_NE(piece, nullptr);
    Node* body = piece->child(c.body);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->tag(), c.tag) << c.piece;
    // The null check comes first so that layerOf() is not called without a name.
    EXPECT_EQ(body->layer(), c.layer ? layer(c.layer) : platform::layers::kDefault)
        << c.piece << " " << c.code;
    EXPECT_EQ(piece->tag(), "Pieza");
}

INSTANTIATE_TEST_SUITE_P(
    Families, Layers,
    ::testing::Values(LayerCase{"BloqueRecta", "N", "objeto", "Map", "bloque"},
                      LayerCase{"BloqueRecta", "A", "objeto", "Map", "bloque"},
                      LayerCase{"BloqueRecta", "Y", "objeto", "Map", nullptr},
                      LayerCase{"PiedraFuente5", "N", "objeto", "Map", "bloque"},
                      LayerCase{"PiedraFuente5", "2", "objeto", "Map", nullptr},
                      LayerCase{"BloqueHFijo", "N", "objeto", "Map", nullptr},  // fixed on its template
                      LayerCase{"CubaFuente2", "N", "objeto", "Map", "Suelo1"},
                      LayerCase{"CubFuenteB2", "N", "objeto", "Map", "Suelo1"},
                      LayerCase{"CuFuenteCol2", "N", "objeto", "Map", "Suelo1"},
                      LayerCase{"Hierba4d", "N", "objetoCollider", "Map", nullptr},
                      LayerCase{"LadrilloFuente4d", "N", "objetoCollider", "Map", "Suelo1"},
                      LayerCase{"LadrilloLateral1", "N", "objetoCollider", "Map", "Suelo1"}));

// Uses one piece from each of five families and expects their bodies on "bloque". In play the "Y"
// block would go to the default layer, and the basin and the lateral brick to "Suelo1". The goal
// piece still gets its colour, disc and flower, so that part of the set-up does not depend on the
// mode.
TEST_F(BoardTest, InTheDesignerNothingChangesTagOrLayerButGoalsGetColourAndPlants) {
    // Must be set before startLoader(), because the pieces read the mode while they are being set
    // up.
    state::SelectLevel::var_design = 1;
    packageLevel(record({{"BloqueRecta", kGround, "Y"},
                         {"CubaFuente1", {20, 3.95f, 0}},
                         {"CuFuenteGCol2", {40, 3.95f, 0}, "4"},
                         {"LadrilloFuente1a", {60, 3.95f, 0}},
                         {"LadrilloLateral1", {-20, 3.95f, 0}}}));
    startLoader();
    auto pieces = livePieces();
    ASSERT_EQ(pieces.size(), 5u);
    const int bloque = layer("bloque");
    EXPECT_EQ(pieces[0]->child("objeto")->layer(), bloque);
    EXPECT_EQ(pieces[1]->child("objeto")->layer(), bloque);
    EXPECT_EQ(pieces[2]->child("objeto")->layer(), bloque);
    EXPECT_EQ(pieces[3]->child("objetoCollider")->layer(), bloque);
    EXPECT_EQ(pieces[4]->child("objetoCollider")->layer(), bloque);
    EXPECT_EQ(pieces[2]->get<board::ControlPiezaC>()->color, 2);
    EXPECT_EQ(materialName(pieces[2]->child("circulo")), "Disco2");
    EXPECT_EQ(count(*pieces[2], content::kPlantaFlor), 1);
    // The mode is static, so it is returned to play for later tests.
    state::SelectLevel::var_design = 0;
}

// ---- the water controller ----

TEST_F(BoardTest, ChannelControllerIsAChildAtATenthScaleWithTheLayout) {
    // Without the controller templates agua() has nothing to return, so the test is skipped
    // instead of failing.
    if (!rt.findTemplate("AguaControlCanal")) GTEST_SKIP() << "no water controller templates";
    Node* piece = loadOne("BloqueTeCentro", kGround);
    ASSERT_NE(piece, nullptr);
    auto* setup = piece->get<board::ControlPieza>();
    Node* agua = setup->agua();
    ASSERT_NE(agua, nullptr);
    EXPECT_EQ(agua->parent(), piece);
    EXPECT_TRUE(platform::nearlyEqual(agua->localPosition(), {0, 0, 0}));
    // The piece itself has scale 10, and the tenth cancels it: 0.1 x 10 = 1, so the water is at
    // true size in the world, as the next check confirms.
    EXPECT_TRUE(platform::nearlyEqual(agua->localScale(), {0.1f, 0.1f, 0.1f}));
    EXPECT_TRUE(platform::nearlyEqual(agua->lossyScale(), {1, 1, 1}));
    auto* w = agua->getInChildren<water::AguaControl>(true);
    ASSERT_NE(w, nullptr);
    // The openings of the piece must arrive unchanged: 1, 2, 3 and 5 are open, 4 and 6 are closed.
    // The three centre directions and the source switch are passed along in the same way.
    EXPECT_TRUE(w->ori1 && w->ori2 && w->ori3 && !w->ori4 && w->ori5 && !w->ori6);
    EXPECT_EQ(w->dirCentro1, 1);
    EXPECT_EQ(w->dirCentro2, 3);
    EXPECT_EQ(w->dirCentro3, 5);
    EXPECT_TRUE(w->activarFuente);
}

// The colour starts in the stored name, is written to ControlPiezaC by the loader and must reach
// the controller from there. The controller reports that it has started, so the 3 is checked on
// one already in operation. Its kind, 4, is that of the "CuFuenteG" template.
TEST_F(BoardTest, GoalControllerReceivesTheLoadersColourBeforeItsWiringRuns) {
    if (!rt.findTemplate("AguaControlCanalC")) GTEST_SKIP() << "no water controller templates";
    Node* piece = loadOne("CuFuenteGCol3", kGround);
    ASSERT_NE(piece, nullptr);
    Node* agua = piece->get<board::ControlPiezaC>()->agua();
    ASSERT_NE(agua, nullptr);
    EXPECT_TRUE(agua->isLive());
    auto* w = agua->getInChildren<water::AguaControlC>(true);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->colorCubeta, 3);
    EXPECT_EQ(w->tipoPieza, 4);
    EXPECT_TRUE(w->started());
}

// Three families are loaded together, each with its own controller type. A fountain's controller
// keeps a local scale of 1, unlike the tenth used for channel blocks.
TEST_F(BoardTest, FountainControllerKeepsFullScaleAndBasinsGetTheirColour) {
    if (!rt.findTemplate("AguaControlFuente")) GTEST_SKIP() << "no water controller templates";
    packageLevel(record(
        {{"Tierra4c", kGround}, {"CubFuenteGB2", {20, 3.95f, 0}}, {"PiedraFuente5Recta", {40, 3.95f, 0}}}));
    startLoader();
    auto pieces = livePieces();
    ASSERT_EQ(pieces.size(), 3u);
    Node* fuente = pieces[0]->get<board::ControlPiezaFuente>()->agua();
    ASSERT_NE(fuente, nullptr);
    EXPECT_TRUE(platform::nearlyEqual(fuente->localScale(), {1, 1, 1}));
    auto* f = fuente->getInChildren<water::AguaControlFuente>(true);
    ASSERT_NE(f, nullptr);
    // Colour and cascades belong to the piece Tierra4c: colour 4, with cascades on sides 1 to 3
    // and none on side 4.
    EXPECT_EQ(f->color, 4);
    EXPECT_TRUE(f->cascada1 && f->cascada2 && f->cascada3 && !f->cascada4);
    auto* cub =
        pieces[1]->get<board::ControlPiezaCubetaB>()->agua()->getInChildren<water::AguaControlCubB>(true);
    ASSERT_NE(cub, nullptr);
    // The basin's colour and source kind are separate values that both happen to be 2 for this
    // piece.
    EXPECT_EQ(cub->color, 2);
    EXPECT_EQ(cub->tipoFuente, 2);
    EXPECT_TRUE(cub->ori1 && !cub->ori2 && cub->ori3 && !cub->ori4 && cub->ori5);
    auto* pf = pieces[2]->get<board::ControlPiezaPfuente>()->agua();
    ASSERT_NE(pf, nullptr);
    auto* p = pf->getInChildren<water::AguaControlPFuente>(true);
    ASSERT_NE(p, nullptr);
    // The straight stone fountain opens on sides 1 and 3, which face each other.
    EXPECT_TRUE(p->ori1 && !p->ori2 && p->ori3 && !p->ori4);
}

TEST_F(BoardTest, MissingControllerTemplateBuildsNoController) {
    rt.defineTemplate("SinAgua", [this](Node& root) {
        rt.findTemplate("BloqueRecta")->build(root);
        // Removes the controller reference after the stock template has set it, so that set-up
        // meets a null prefab.
        root.get<board::ControlPieza>()->prefabAguaControl = nullptr;
    });
    packageLevel(record({{"SinAgua", kGround, "Y"}}));
    startLoader({rt.findTemplate("SinAgua")});
    auto pieces = livePieces();
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0]->get<board::ControlPieza>()->agua(), nullptr);
    // The missing controller must not cut the set-up short: the fixed block still reaches the
    // default layer.
    EXPECT_EQ(pieces[0]->child("objeto")->layer(), platform::layers::kDefault);
}

// ---- floor and volume switches ----

struct FloorCase {
    // The mode number stored in ModeManager::parte, which picks the floor's material.
    int parte;
    const char* material;
};

class Floor : public BoardTest, public ::testing::WithParamInterface<FloorCase> {};

// Modes 1, 9 and 11 use the first material, 2, 4 and 10 the second, 3 and 8 the third. With the
// other numbers listed, such as 0 or 12, the floor keeps the material it was created with.
TEST_P(Floor, MaterialByMode) {
    state::ModeManager::parte = GetParam().parte;
    // The name "Original" makes an untouched floor distinguishable from one that was given a
    // material.
    auto original = std::make_shared<platform::Material>(platform::Color{1, 1, 1, 1}, "Original");
    // Built hidden so the materials are configured before the behaviour is created.
    auto& floor = rt.createNode("Suelo");
    floor.setActive(false);
    floor.add<platform::MeshRenderer>(platform::meshes::box(), original);
    auto& s = floor.add<board::ConfigSuelo>();
    s.material1 = std::make_shared<platform::Material>(platform::Color{}, "m1");
    s.material2 = std::make_shared<platform::Material>(platform::Color{}, "m2");
    s.material3 = std::make_shared<platform::Material>(platform::Color{}, "m3");
    // Activation is the moment at which the floor picks its material, so parte and the three
    // materials have to be in place by now.
    floor.setActive(true);
    EXPECT_EQ(materialName(&floor), GetParam().material) << GetParam().parte;
}

INSTANTIATE_TEST_SUITE_P(Modes, Floor,
                         ::testing::Values(FloorCase{1, "m1"}, FloorCase{9, "m1"}, FloorCase{11, "m1"},
                                           FloorCase{2, "m2"}, FloorCase{4, "m2"}, FloorCase{10, "m2"},
                                           FloorCase{3, "m3"}, FloorCase{8, "m3"}, FloorCase{0, "Original"},
                                           FloorCase{5, "Original"}, FloorCase{7, "Original"},
                                           FloorCase{12, "Original"}));

// Runs the same steps on two screens. On "Game", showing the panel disables both areas and hiding
// it enables them again; on "Home" they stay enabled throughout.
TEST_F(BoardTest, ColdisableSwitchesTheAreasOnlyOnTheGameScreen) {
    for (const char* screen : {"Game", "Home"}) {
        // A fresh runtime for each screen keeps the nodes of the first round out of the second.
        platform::Runtime r;
        r.registerScreen(screen, [](platform::Runtime& rr) {
            for (const char* a : {"area", "area1"}) rr.createNode(a).add<platform::BoxVolume>();
            auto& panel = rr.createNode("panel");
            // The panel starts hidden, so the switch does not act until the test activates it.
            panel.setActive(false);
            panel.add<board::Coldisable>();
        });
        ASSERT_TRUE(r.loadScreenNow(screen));
        Node* panel = r.find("panel");
        ASSERT_EQ(panel, nullptr);  // hidden nodes are not found by name
        // Name lookup passes over hidden nodes, so the panel is found by walking the full node
        // list. The pointer remains usable after it is activated.
        Node* hidden = nullptr;
        for (auto& n : r.nodes())
            if (n->name() == "panel") hidden = n.get();
        ASSERT_NE(hidden, nullptr);
        hidden->setActive(true);
        const bool game = std::string(screen) == "Game";
        EXPECT_EQ(r.find("area")->get<platform::BoxVolume>()->enabled(), !game) << screen;
        EXPECT_EQ(r.find("area1")->get<platform::BoxVolume>()->enabled(), !game) << screen;
        hidden->setActive(false);
        // Holds on both screens: once the panel is hidden, no area may remain disabled.
        EXPECT_TRUE(r.find("area")->get<platform::BoxVolume>()->enabled());
        EXPECT_TRUE(r.find("area1")->get<platform::BoxVolume>()->enabled());
    }
}

// Differs from Coldisable in that the areas are given as pointers, not found by name, and the name
// of the screen plays no part.
TEST_F(BoardTest, ColDisableScriptSwitchesItsConfiguredAreasAnywhere) {
    auto& a = rt.createNode("a");
    auto& va = a.add<platform::BoxVolume>();
    auto& panel = rt.createNode("panel");
    panel.setActive(false);
    auto& s = panel.add<board::colDisableScript>();
    // One pointer stays null on purpose: showing and hiding the panel must cope with it and still
    // switch the area that is set.
    s.area1 = &a;  // area2 left unset
    panel.setActive(true);
    EXPECT_FALSE(va.enabled());
    panel.setActive(false);
    EXPECT_TRUE(va.enabled());
}

}  // namespace
}  // namespace boardtest
