// The designer's controller: panels, toggles, colours, adding and removing pieces, board sizes,
// one texture for the whole board, navigation.
#include "designer_fixture.h"

#include <functional>

#include "platform/log.h"

namespace designer_test {

using levels::Family;

// Exercises the designer's controller in process, mostly by calling operations by name as the
// palette does and then reading the controller's fields, the nodes it changed and the shared
// static state. Adding a piece picks a template by name, puts the clone on the insertion cell of
// the current pack and hands it the toggles that are on. Board size decides the floor shown, the
// movers' bounds and the corner that deletion looks at. Pack, level, rotation requests and bounds
// are static, so they outlive a controller. Tests that load a screen work on the controller found
// through "me".
TEST_F(DesignerTest, FirstRunStartsOnTheFiveBoardWithBlue) {
    platform::Runtime r;
    content::registerAll(r);
    auto& c = r.createNode("d").add<UIManagerScriptDesign>();
    Node& s5 = r.createNode("s5");
    Node& s6 = r.createNode("s6");
    Node& s7 = r.createNode("s7");
    c.suelo5x5 = &s5, c.suelo6x6 = &s6, c.suelo7x7 = &s7;
    auto& azul = r.createNode("azul").add<platform::Image>();
    c.botonesColor[1] = &azul;
    c.nombrePieza1 = "";
    r.flushFirstRuns();
    EXPECT_EQ(c.board, 5);
    EXPECT_EQ(c.nombrePieza1, "Azul");
    EXPECT_TRUE(s5.activeSelf());
    EXPECT_FALSE(s6.activeSelf());
    EXPECT_FALSE(s7.activeSelf());
    EXPECT_EQ(azul.color, designer::kToggleOn);
    // In the designer the pieces keep their template layers.
    EXPECT_NE(state::SelectLevel::var_design, 0);
}

// Panel names, panel slots and operation names share one order, so index i selects the same panel
// in all three. Running through every name in turn also proves that opening a panel closes the one
// before it.
TEST_F(DesignerTest, PanelOperationsShowOnlyTheirPanel) {
    std::vector<Node*> panels;
    for (std::size_t i = 0; i < designer::kPanelNames.size(); ++i) {
        panels.push_back(&rt.createNode("Panel" + std::string(designer::kPanelNames[i])));
        ctrl->paneles[i] = panels.back();
    }
    for (std::size_t i = 0; i < designer::kPanelNames.size(); ++i) {
        ASSERT_TRUE(ctrl->callOperation(designer::kPanelNames[i], {}));
        // Exactly one panel may be active, so each one is checked after every operation, not just
        // the one opened.
        for (std::size_t k = 0; k < panels.size(); ++k)
            EXPECT_EQ(panels[k]->activeSelf(), k == i) << designer::kPanelNames[i] << " / " << panels[k]->name();
    }
    // Closing is separate from opening: afterwards no panel is left active.
    ctrl->doDesactivaPaneles();
    for (Node* p : panels) EXPECT_FALSE(p->activeSelf());
}

// Each toggle is called twice, since one call could not tell "invert" from "switch on". The
// button's colour has to follow the flag both ways.
TEST_F(DesignerTest, TogglesInvertAndPaintTheirButtons) {
    auto& fija = rt.createNode("f").add<platform::Image>();
    ctrl->botonPFija = &fija;
    std::array<platform::Image*, 6> tex{};
    for (int i = 0; i < 6; ++i) ctrl->botonPTextura[i] = tex[i] = &rt.createNode("t").add<platform::Image>();

    ctrl->callOperation("PiezaFija", {});
    EXPECT_TRUE(ctrl->piezaFija);
    EXPECT_EQ(fija.color, designer::kToggleOn);
    ctrl->callOperation("PiezaFija", {});
    EXPECT_FALSE(ctrl->piezaFija);
    EXPECT_EQ(fija.color, designer::kToggleOff);
    // Textures are numbered from 2 to 7 but their buttons from 0, hence n - 2: doTextura5 paints
    // button 3.
    for (int n = 2; n <= 7; ++n) {
        ASSERT_TRUE(ctrl->callOperation("doTextura" + std::to_string(n), {}));
        EXPECT_TRUE(ctrl->textura(n));
        EXPECT_EQ(tex[n - 2]->color, designer::kToggleOn);
        ctrl->callOperation("doTextura" + std::to_string(n), {});
        EXPECT_FALSE(ctrl->textura(n));
        EXPECT_EQ(tex[n - 2]->color, designer::kToggleOff);
    }
}

// Colours exclude one another, unlike the toggles. Choosing one repaints all nine buttons and
// replaces the word that later goes into piece names; colour 0 clears that word.
TEST_F(DesignerTest, ColourButtonsPaintTheChoiceAndSetItsWord) {
    std::array<platform::Image*, 9> buttons{};
    for (int i = 0; i < 9; ++i) ctrl->botonesColor[i] = buttons[i] = &rt.createNode("c").add<platform::Image>();
    const char* words[9] = {"", "Azul", "Verde", "Z", "Ro", "Ama", "Nar", "RR", "Ma"};
    for (int c = 0; c < 9; ++c) {
        ctrl->callOperation("PiezaColor", c);
        EXPECT_EQ(ctrl->colorPieza, c);
        EXPECT_EQ(ctrl->nombrePieza1, words[c]);
        for (int k = 0; k < 9; ++k) EXPECT_EQ(buttons[k]->color, k == c ? designer::kToggleOn : designer::kToggleOff);
    }
}

// Button index and basin number agree only for colours 1 to 4. "Ama" is button 5, yet its basin
// number is 0, the same as for an empty word.
TEST_F(DesignerTest, ColourWordsGiveBasinNumbers) {
    const std::pair<const char*, int> cases[] = {{"Azul", 1}, {"Verde", 2}, {"Z", 3}, {"Ro", 4}, {"Ama", 0},
                                                 {"Nar", 0},  {"RR", 0},    {"Ma", 0}, {"", 0}};
    for (auto [word, n] : cases) EXPECT_EQ(designer::colourNumberOf(word), n) << word;
}

// The corner follows the board size: -20 for 5 x 5, -40 for 6 x 6 and -60 for 7 x 7. Pack 6 breaks
// the pairing: its next screen is already the 6 x 6 one while its pieces still arrive at -20. Pack
// 11 behaves like pack 7.
TEST_F(DesignerTest, InsertionCellAndNextScreenFollowThePack) {
    struct Case {
        int pack;
        float corner;
        const char* screen;
    };
    const Case cases[] = {{1, -20, "Levely5"},      {2, -20, "Levely5"},     {6, -20, "Levely5_6x6"},
                          {7, -40, "Levely5_6x6"},  {8, -60, "Levely5_7x7"}, {9, -20, "Levely5_basic"},
                          {10, -20, "Levely5_basic"}, {11, -40, "Levely5_6x6"}};
    for (const Case& c : cases) {
        platform::Vec3 at = designer::insertionCell(c.pack);
        EXPECT_EQ(at.x, c.corner) << c.pack;
        EXPECT_EQ(at.z, c.corner) << c.pack;
        EXPECT_FLOAT_EQ(at.y, 3.95f);
        EXPECT_EQ(designer::screenForPack(c.pack), c.screen) << c.pack;
    }
}

TEST_F(DesignerTest, AddingPlacesTheTemplateOnTheInsertionCell) {
    // Pack 8 is chosen because its corner, -60, differs from the -20 of the low packs, so the
    // position shows that the pack was consulted. It must be set before the piece is added.
    state::ModeManager::parte = 8;
    ctrl->callOperation("IncluirPieza", std::string("BloqueRecta"));
    ASSERT_EQ(pieces().size(), 1u);
    EXPECT_EQ(pieces()[0]->name(), "BloqueRecta(Clone)");
    EXPECT_EQ(pieces()[0]->position(), (platform::Vec3{-60, 3.95f, -60}));
    EXPECT_EQ(ctrl->nombrePieza, "BloqueRecta");
    // A name that matches no template adds nothing.
    ctrl->IncluirPieza("NoSuchPiece");
    EXPECT_EQ(pieces().size(), 1u);
}

// "CuFuenteG" contains the names of both "CuFuente" and "CuFuenteG".
TEST_F(DesignerTest, ContainedTemplateNamesAndTheColourSuffix) {
    // The shorter name comes first on purpose: a search that stops at the first template name
    // contained in the request would pick "CuFuente".
    ctrl->templates = {rt.findTemplate("CuFuente"), rt.findTemplate("CuFuenteG")};
    // "Verde" is basin number 2, which is where the "Col2" suffix comes from.
    ctrl->nombrePieza1 = "Verde";
    ctrl->IncluirPiezaColor2("CuFuenteG");
    // One piece: the template the name asks for, with the colour in its name.
    EXPECT_EQ(pieceNames(), (std::vector<std::string>{"CuFuenteGCol2"}));
    // It shows its colour at once, as the loaded level will.
    EXPECT_EQ(pieces()[0]->get<board::ControlPiezaC>()->color, 2);
    // The number is back at 0 once the piece is placed, while the suffix text keeps its last
    // value.
    EXPECT_EQ(ctrl->numCol, 0);
    EXPECT_EQ(ctrl->nombreCol, "Col2");

    // Cloning every match: both at the insertion cell; the first gets its template's name with the
    // suffix, the second keeps the clone name.
    for (Node* p : pieces()) rt.remove(*p);
    // Lets the removals take effect before the second half adds its pieces.
    rt.frame(1.0f / 60);
    // With this switch on, a request for "CuFuenteG" clones both templates, as both names are
    // contained in it.
    ctrl->cloneEveryMatch = true;
    ctrl->IncluirPiezaColor2("CuFuenteG");
    EXPECT_EQ(pieceNames(), (std::vector<std::string>{"CuFuenteCol2", "CuFuenteG(Clone)"}));
    for (Node* p : pieces()) EXPECT_EQ(p->position(), designer::insertionCell(1));
}

// With "Azul" the C after the G turns into B and no word is added, so CubFuenteGC2 becomes
// CubFuenteGB2. Other words are appended whole, and an empty word leaves the name alone. Names
// outside this family, such as Hierba1a, get "Azul" appended like any other word.
TEST_F(DesignerTest, ColouredNamesOfTheGreatBasins) {
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"CubFuenteGC2", "Azul", "CubFuenteGB2"},      {"CubFuenteGC4", "Azul", "CubFuenteGB4"},
        {"CubFuenteGC2", "Verde", "CubFuenteGC2Verde"}, {"CubFuenteGC1", "", "CubFuenteGC1"},
        {"Hierba1a", "Azul", "Hierba1aAzul"}};
    for (auto [name, word, expected] : cases) {
        EXPECT_EQ(designer::colouredName(name, word), expected) << name << " " << word;
        ctrl->nombrePieza1 = word;
        ctrl->IncluirPiezaColor(name);
        EXPECT_EQ(ctrl->nombrePieza, expected);
    }
}

// In the expected flags the first value is "fixed" and texture n sits at index n - 1, so {true,
// false, true, true} means fixed with textures 3 and 4. Which toggles arrive depends on the
// family: PiedraFuente5 takes texture 3 but not 4, and CubaFuente1 takes only the fixed flag.
TEST_F(DesignerTest, TogglesSetFlagsOnTheFirstBehaviourTried) {
    ctrl->PiezaFija();
    ctrl->doTextura(3);
    ctrl->doTextura(4);
    struct Case {
        const char* piece;
        Family family;
        levels::PieceFlags expected;
    };
    const Case cases[] = {
        {"BloqueRecta", Family::ControlPieza, {true, false, true, true}},
        {"Hierba2b", Family::ControlPiezaFuente, {true, false, true, true}},
        {"PiedraFuente5", Family::ControlPiezaPfuente, {true, false, true, false}},
        {"CubaFuente1", Family::ControlPiezaCubetaB, {true}},
        {"LadrilloLateral2", Family::cambiaMascara, {true, false, true, true}},
        // The goal pieces take only texture 4 from the toggles (fixed is not tried on them).
        {"CuFuenteH", Family::ControlPiezaC, {false, false, false, true}},
    };
    for (const Case& c : cases) {
        ctrl->IncluirPieza(c.piece);
        ASSERT_EQ(ctrl->lastAdded().size(), 1u) << c.piece;
        // Read before any first run, so these are the flags as the controller wrote them.
        EXPECT_EQ(flags(*ctrl->lastAdded()[0], c.family), c.expected) << c.piece;
    }
    // The toggles stay on for the next piece.
    EXPECT_TRUE(ctrl->piezaFija);
    // The flags arrive before the piece's first run: the fixed look is applied.
    rt.flushFirstRuns();
    // The first piece in creation order is the BloqueRecta from the first row.
    auto* setup = pieces()[0]->get<board::ControlPieza>();
    ASSERT_NE(setup, nullptr);
    EXPECT_TRUE(setup->esPiezaFija);
}

// The fixed toggle stays on for all three pieces. Layers are read only after the first runs,
// because that is when a piece's setup could move its body to another layer; the controller's own
// first run in SetUp has already marked the designer as active.
TEST_F(DesignerTest, InTheDesignerFixedPiecesKeepThePickLayer) {
    ctrl->PiezaFija();
    ctrl->IncluirPieza("BloqueRecta");
    Node* fixedChannel = ctrl->lastAdded()[0];
    ctrl->IncluirPieza("BloqueFijo");
    Node* fixedBlock = ctrl->lastAdded()[0];
    ctrl->IncluirPieza("CubaFuente3");
    Node* basin = ctrl->lastAdded()[0];
    rt.flushFirstRuns();
    const int bloque = board::layerOf("bloque");
    for (Node* p : {fixedChannel, fixedBlock, basin}) {
        Node* body = p->child("objeto");
        ASSERT_NE(body, nullptr) << p->name();
        EXPECT_EQ(body->layer(), bloque) << p->name();
    }
}

// Deletion looks at one cell, chosen by board size and not by pack: (-20, -20), (-40, -40) or
// (-60, -60) for 5, 6 or 7 cells.
TEST_F(DesignerTest, BorrarPiezaRemovesWhatStandsOnTheCornerOfTheBoardSize) {
    // Pack 1 places new pieces at (-20, -20); a piece dragged to (-40, -40) on a 6 x 6 board.
    ctrl->IncluirPieza("BloqueRecta");
    Node* far = ctrl->lastAdded()[0];
    far->setPosition({-40, 3.95f, -40});
    ctrl->IncluirPieza("PiedraRecta");
    Node* near = ctrl->lastAdded()[0];
    // At 6 x 6 the corner is -40, so the dragged piece goes and the one on the insertion cell at
    // -20 stays.
    ctrl->callOperation("board6x6", {});
    ctrl->callOperation("BorrarPieza", {});
    // No frame runs in this test, so removal shows as pending rather than as a missing node.
    EXPECT_TRUE(far->removalPending());
    EXPECT_FALSE(near->removalPending());
    ctrl->callOperation("board5x5", {});
    ctrl->BorrarPieza();
    EXPECT_TRUE(near->removalPending());

    ctrl->IncluirPieza("BloqueCruz");
    Node* corner7 = ctrl->lastAdded()[0];
    corner7->setPosition({-60, 3.95f, -60});
    // The variants with a size in their name use their own corner whatever the board is. It is
    // still 5 x 5 here, yet the 7 x 7 variant finds the piece at -60.
    ctrl->BorrarPieza6x6();
    EXPECT_FALSE(corner7->removalPending());
    ctrl->BorrarPieza7x7();
    EXPECT_TRUE(corner7->removalPending());
}

// The two bounds lie one cell of 20 apart: minX2 is the lowest cell of the board and minX the one
// beyond it. For 6 x 6 that gives -40 and -60. X and Z share the same values because the boards
// are square.
TEST_F(DesignerTest, BoardSizesShowTheirFloorAndSetTheMoverBounds) {
    Node& s5 = rt.createNode("s5");
    Node& s6 = rt.createNode("s6");
    Node& s7 = rt.createNode("s7");
    ctrl->suelo5x5 = &s5, ctrl->suelo6x6 = &s6, ctrl->suelo7x7 = &s7;
    struct Case {
        const char* op;
        int cells;
        float minX, minX2;
    };
    // The board starts at 5 x 5, so this order makes every call a real change, including the way
    // back from 7 to 5.
    const Case cases[] = {{"board6x6", 6, -60, -40}, {"board7x7", 7, -80, -60}, {"board5x5", 5, -40, -20}};
    for (const Case& c : cases) {
        ctrl->callOperation(c.op, {});
        EXPECT_EQ(ctrl->board, c.cells);
        EXPECT_EQ(s5.activeSelf(), c.cells == 5);
        EXPECT_EQ(s6.activeSelf(), c.cells == 6);
        EXPECT_EQ(s7.activeSelf(), c.cells == 7);
        EXPECT_EQ(board::MoveBloqueDesign2::minX, c.minX);
        EXPECT_EQ(board::MoveBloqueDesign2::minZ, c.minX);
        EXPECT_EQ(board::MoveBloqueDesign2::minX2, c.minX2);
        EXPECT_EQ(board::MoveBloqueDesign2::minZ2, c.minX2);
    }
}

// One piece for each kind of row in the texture table. Movable pieces must come through every
// operation untouched, while the brick, the fixed block and the fountain take the texture and are
// fixed.
TEST_F(DesignerTest, WholeBoardTextures) {
    // "Bloque8" stands for a movable channel block of the texture table (a copy of BloqueRecta).
    rt.defineTemplate("Bloque8", rt.findTemplate("BloqueRecta")->build);
    // The controller searches its own template list, so defining the template in the runtime is
    // not enough.
    ctrl->templates.push_back(rt.findTemplate("Bloque8"));
    ctrl->IncluirPieza("Bloque8");
    Node* movable = ctrl->lastAdded()[0];
    ctrl->IncluirPieza("LadrilloLateral3");
    Node* brick = ctrl->lastAdded()[0];
    ctrl->IncluirPieza("BloqueFijo");
    Node* fixedBlock = ctrl->lastAdded()[0];
    ctrl->IncluirPieza("PiedraFuente5");
    Node* stone = ctrl->lastAdded()[0];
    ctrl->IncluirPieza("Bloque3c");
    Node* fountain = ctrl->lastAdded()[0];

    ctrl->callOperation("t4All", {});
    EXPECT_EQ(flags(*movable, Family::ControlPieza), levels::PieceFlags{});
    EXPECT_EQ(flags(*brick, Family::cambiaMascara), (levels::PieceFlags{true, false, false, true}));
    // "BloqueFijo" is fixed on its template, so the "only if fixed" row applies.
    EXPECT_EQ(flags(*fixedBlock, Family::ControlFijo), (levels::PieceFlags{true, false, false, true}));
    // The stone fountain takes no flag from t4All, although it accepts the fixed toggle when it is
    // added.
    EXPECT_EQ(flags(*stone, Family::ControlPiezaPfuente), levels::PieceFlags{});
    EXPECT_EQ(flags(*fountain, Family::ControlPiezaFuente), (levels::PieceFlags{true, false, false, true}));

    ctrl->callOperation("t2All", {});
    // t2 clears the other textures, t4 included.
    EXPECT_EQ(flags(*brick, Family::cambiaMascara), (levels::PieceFlags{true, true}));
    ctrl->callOperation("t3All", {});
    EXPECT_EQ(flags(*brick, Family::cambiaMascara), (levels::PieceFlags{true, false, true}));
    // Texture 6 is added on top: the brick keeps texture 3 from the step before, whereas t2All and
    // t3All each cleared the texture set earlier.
    ctrl->callOperation("t6All", {});
    EXPECT_EQ(flags(*brick, Family::cambiaMascara), (levels::PieceFlags{true, false, true, false, false, true}));
    EXPECT_EQ(flags(*movable, Family::ControlPieza), levels::PieceFlags{});
}

// The designer and the game have separate rotation requests. Raising one in the designer must not
// turn pieces in the game.
TEST_F(DesignerTest, RotationButtonsRaiseTheDesignerRequests) {
    ctrl->callOperation("RotacionDerecha", {});
    EXPECT_TRUE(UIManagerScriptDesign::giroDerecha());
    EXPECT_TRUE(board::RotateRequests::design.giroDerecha);
    ctrl->callOperation("RotacionIzquierda", {});
    EXPECT_TRUE(board::RotateRequests::design.giroIzda);
    EXPECT_FALSE(board::RotateRequests::game.giroDerecha);
}

// Pack 9 leads to the basic screen, which differs from the screen loaded here, so the change is
// visible. The level moves from 412 to 413.
TEST_F(DesignerTest, NextFromPackNineOpensTheBasicScreenOneLevelOn) {
    state::ModeManager::parte = 9;
    state::PlayMonitor::nivelActual = 412;
    ASSERT_TRUE(rt.loadScreenNow("Levely5"));
    rt.flushFirstRuns();
    ASSERT_NE(UIManagerScriptDesign::me, nullptr);
    UIManagerScriptDesign::me->callOperation("botonNextDown", {});
    // The screen change is looked for after a frame, not straight after the button.
    rt.frame(1.0f / 60);
    EXPECT_EQ(state::PlayMonitor::nivelActual, 413);
    EXPECT_EQ(rt.currentScreen(), "Levely5_basic");
}

// The outcome depends on whether a level-select screen is registered, so the test asks the runtime
// and accepts either: staying put with a log message, or arriving there.
TEST_F(DesignerTest, MenuWithoutALevelSelectScreenStaysAndSaysSo) {
    platform::log::Capture log;
    ASSERT_TRUE(rt.loadScreenNow("Levely5"));
    rt.flushFirstRuns();
    UIManagerScriptDesign::me->callOperation("botonMenuDown", {});
    rt.frame(1.0f / 60);
    if (!rt.hasScreen("SelLevel1")) {
        EXPECT_EQ(rt.currentScreen(), "Levely5");
        EXPECT_TRUE(log.contains("level-select"));
    } else {
        EXPECT_EQ(rt.currentScreen(), "SelLevel1");
    }
}

// The palette's widgets call the controller's operations (widget names as in designer_screens.h).
TEST_F(DesignerTest, PaletteControlsReachTheirOperations) {
    ASSERT_TRUE(rt.loadScreenNow("Levely5"));
    rt.flushFirstRuns();
    auto* c = UIManagerScriptDesign::me;
    ASSERT_NE(c, nullptr);
    // Presses the first live button of that name. True means only that a button was found; its
    // effect is checked apart. Nodes that share the name but have no button are passed over.
    auto click = [&](const char* name) {
        for (const auto& n : rt.nodes())
            if (n->isLive() && n->name() == name)
                if (auto* b = n->get<platform::Button>()) {
                    b->click();
                    return true;
                }
        return false;
    };
    // Looks at the first node of that name, live or not, and a missing node counts as not shown.
    auto shown = [&](const char* name) {
        for (const auto& n : rt.nodes())
            if (n->name() == name) return n->isLive();
        return false;
    };
    struct Case {
        const char* widget;
        // A callable, so the condition is evaluated after the click and not while the table is
        // built.
        std::function<bool()> done;
    };
    // The rows run in order on one controller and build on each other. Colour 3, chosen early,
    // gives the later basin its "Col3" suffix. The 6 x 6 board from the first row makes deletion
    // look at -40 while both pieces stand at -20, so two remain. t2All leaves the movable
    // PiedraCruz without texture 2.
    const Case cases[] = {
        {"board6x6", [&] { return c->board == 6; }},
        {"PiezaFija", [&] { return c->piezaFija; }},
        {"doTextura5", [&] { return c->textura5; }},
        {"PiezaColor:3", [&] { return c->colorPieza == 3 && c->nombrePieza1 == "Z"; }},
        {"Panel:Piedras", [&] { return shown("PanelPiedras") && !shown("PanelNormales"); }},
        {"Pieza:PiedraCruz", [&] { return pieceNames() == std::vector<std::string>{"PiedraCruz(Clone)"}; }},
        {"t2All", [&] { return flags(*pieces()[0], Family::ControlPieza).esTextura2 == false; }},
        {"RotacionIzquierda", [&] { return board::RotateRequests::design.giroIzda; }},
        {"Panel:CubetasB2", [&] { return shown("PanelCubetasB2"); }},
        {"Pieza:CuFuenteH", [&] { return pieceNames().back() == "CuFuenteHCol3"; }},
        {"BorrarPieza", [&] { return pieces().size() == 2; }},  // the 6 x 6 corner is empty
    };
    for (const Case& k : cases) {
        // Stops at the first widget not found, since later rows rely on the earlier clicks.
        ASSERT_TRUE(click(k.widget)) << k.widget;
        EXPECT_TRUE(k.done()) << k.widget;
    }
}

// The screens are loaded one after another in the same runtime, so each must replace the bounds
// left by the one before. The last row returns from 7 cells to 5.
TEST_F(DesignerTest, EachDesignerScreenStartsOnItsBoard) {
    const std::pair<const char*, int> screens[] = {
        {"Levely5", 5}, {"Levely5_6x6", 6}, {"Levely5_7x7", 7}, {"Levely5_basic", 5}};
    for (auto [name, cells] : screens) {
        ASSERT_TRUE(rt.loadScreenNow(name)) << name;
        rt.flushFirstRuns();
        ASSERT_NE(UIManagerScriptDesign::me, nullptr) << name;
        EXPECT_EQ(UIManagerScriptDesign::me->board, cells) << name;
        EXPECT_EQ(board::MoveBloqueDesign2::minX2, board::lowestCell(cells)) << name;
    }
}

}  // namespace designer_test
