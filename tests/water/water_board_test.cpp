// Water on small boards: spreading, closed sides, basins and markers, two colours, draining when
// a block is lifted, refilling through the origin search, and cascades.
#include <gtest/gtest.h>

#include "support/water_scene.h"

namespace watertest {
namespace {

// Lays out small boards, lets them run for a set time and checks where the water got to, by which
// side it came in, in which colour, and how many markers it brought. Water enters a piece through
// an inlet, the junction records side and colour, and after about half a second the outlets and
// cascades open towards the neighbours. The waiting times in the tests follow from that delay, so
// a longer chain needs a longer run. The drain and search tests lift a block out and watch the
// junctions downstream empty or turn to another source.
TEST(WaterFlow, SpreadsFromAFountainThroughAChainIntoABasin) {
    Board b;
    b.fountain(0, 0, 0, 1, {3});
    Node& a = b.channel(20, 0, 0, {1, 3});
    Node& c = b.channel(40, 0, 0, {1, 3});
    Node& basin = b.basin(60, 0, 0, 1);
    // Two frames are 0.04 s: enough for the fountain to fill the piece beside it, but far short of
    // the half second before that piece opens its outlet.
    b.frames(2);
    EXPECT_TRUE(Board::wet(a));
    EXPECT_FALSE(Board::wet(c)) << "the next piece waits for the outlets' delay";
    // Two channels at half a second each take about 1 s, so 2 s leaves room for the basin to fill
    // as well.
    b.run(2.0f);
    EXPECT_EQ(Board::junction(a).hayOrigen, 1);
    EXPECT_EQ(Board::junction(a).hayColor, "color1");
    EXPECT_EQ(Board::junction(c).hayOrigen, 1);
    EXPECT_EQ(Board::junction(basin).hayOrigen, 1);
    EXPECT_EQ(b.markers(), 1);
    // Fed at side 1, the piece shows outlet 3 tagged with the colour, never its own side's.
    EXPECT_TRUE(Board::outlet(a, 3)->activeSelf());
    EXPECT_EQ(Board::outlet(a, 3)->tag(), "color1");
    EXPECT_FALSE(Board::outlet(a, 1)->activeSelf());
}

TEST(WaterFlow, WiringRemovesClosedSidesAndMarksATopWithoutCentreInlet) {
    Board b;
    Node& a = b.channel(20, 0, 0, {1, 3});
    Node& c = b.channel(60, 0, 0, {1, 3, 5});
    // One frame is enough for the wiring to run, and no fountain is needed because it depends only
    // on the open sides.
    b.frames(1);
    for (int s : {2, 4, 5, 6}) EXPECT_EQ(Board::inletNode(a, s), nullptr) << "side " << s;
    EXPECT_EQ(Board::cascade(a, 2), nullptr);
    EXPECT_EQ(Board::cascade(a, 4), nullptr);
    // An inlet's esf flags name the outlets it may open: the piece's open sides without the
    // inlet's own. With 1 and 3 open, inlet 1 leads to 3 and inlet 3 leads to 1.
    auto* in1 = Board::inlet(a, 1);
    auto* in3 = Board::inlet(a, 3);
    EXPECT_TRUE(in1->esf[3] && !in1->esf[1] && !in1->esf[2] && !in1->esf[4]);
    EXPECT_TRUE(in3->esf[1] && !in3->esf[3]);
    // The tag on the centre sphere tells a cascade from above that the top is closed; piece c has
    // side 5 open and must not carry it.
    EXPECT_EQ(Board::agua(a)->child("esferaCentro")->tag(), "Map1");
    EXPECT_NE(Board::agua(c)->child("esferaCentro")->tag(), "Map1");
    auto& j = Board::junction(c);
    EXPECT_TRUE(j.origen1 && j.origen3 && j.origen5 && !j.origen2 && !j.origen4 && !j.origen6);
}

TEST(WaterFlow, StopsAtAClosedSide) {
    Board b;
    b.fountain(0, 0, 0, 1, {3});
    // Open at 1 and 2, the curve takes water from -x and turns it to +z, towards the basin at (20,
    // 20) and away from the one straight ahead at (40, 0).
    Node& curve = b.channel(20, 0, 0, {1, 2}, {2, 4, 0, 0});
    Node& ahead = b.basin(40, 0, 0, 1);
    Node& aside = b.basin(20, 20, 0, 1);
    b.run(3.0f);
    EXPECT_EQ(Board::junction(curve).hayOrigen, 1);
    EXPECT_FALSE(Board::wet(ahead)) << "side 3 of the curve is closed";
    EXPECT_TRUE(Board::wet(aside));
    // Both basins would accept colour 1, so a count of one shows that only the basin on the open
    // side was reached.
    EXPECT_EQ(b.markers(), 1);
}

TEST(WaterBasins, OnlyTheRightColourFillsAndBringsOneMarker) {
    struct Case {
        int water, basin;
        bool fills;
    };
    // Colours 1, 2 and 4 are tried against their own basin, then two mismatches, one in each
    // direction (1 into 2, 3 into 1). A new board for each case keeps the marker counts apart.
    for (Case k : {Case{1, 1, true}, {2, 2, true}, {4, 4, true}, {1, 2, false}, {3, 1, false}}) {
        SCOPED_TRACE("water " + std::to_string(k.water) + " into basin " + std::to_string(k.basin));
        Board b;
        b.fountain(0, 0, 0, k.water, {3});
        Node& basin = b.basin(20, 0, 0, k.basin);
        b.run(2.0f);
        EXPECT_EQ(Board::wet(basin), k.fills);
        EXPECT_EQ(b.markers(), k.fills ? 1 : 0);
        auto* in = Board::inlet<water::FuenteCubetaB>(basin, 1);
        ASSERT_NE(in, nullptr);
        // The refusal plane and the jet exclude each other: a refused colour still reaches the
        // inlet and shows the plane, while an accepted one creates the jet clone in Agua2.
        EXPECT_EQ(in->planoNoEntra->activeSelf(), !k.fills) << "the refusal plane shows a refused colour";
        EXPECT_EQ(in->Agua2 != nullptr, k.fills) << "the jet";
    }
}

TEST(WaterBasins, BasinWaterAndJetPlacementByKind) {
    struct Case {
        int tipoFuente;
        bool jet;
        float height;
    };
    // Kinds 1 and 2 differ in the height of the jet, and kind 3 has none, so its height of 0 is
    // not compared.
    for (Case k : {Case{1, true, 23.12f}, {2, true, 15.5f}, {3, false, 0}}) {
        Board b;
        b.fountain(0, 0, 0, 2, {3});
        Node& basin = b.basin(20, 0, 0, 2, {1, 2, 3, 4}, k.tipoFuente);
        b.run(1.0f);
        auto* in = Board::inlet<water::FuenteCubetaB>(basin, 1);
        ASSERT_NE(in->Agua1, nullptr);
        // The inflow clone is the same for the three kinds. As the basin is fed at side 1, it lies
        // towards -x and is turned by -90 degrees.
        EXPECT_TRUE(platform::nearlyEqual(in->Agua1->localPosition(), {-14.32f, -3.9f, 0}, 1e-3f));
        EXPECT_TRUE(platform::nearlyEqual(in->Agua1->localScale(), {2.9f, 4, 2.7f}, 1e-3f));
        EXPECT_LT(platform::angleBetween(in->Agua1->rotation(), platform::Quat::euler(0, -90, 0)), 0.1f);
        ASSERT_EQ(in->Agua2 != nullptr, k.jet) << "tipoFuente " << k.tipoFuente;
        if (k.jet) {
            EXPECT_NEAR(in->Agua2->localPosition().y, k.height, 1e-3f);
        }
        EXPECT_EQ(b.markers(), 1) << "a counted basin brings its marker whatever its kind";
    }
}

TEST(WaterBasins, UncountedBasinFillsWithoutMarker) {
    Board b;
    b.fountain(0, 0, 0, 3, {3});
    // The last argument picks the uncounted template. Colours match, so the basin must fill and
    // feed the channel behind it while the marker count stays at 0.
    Node& basin = b.basin(20, 0, 0, 3, {1, 2, 3, 4}, 3, false);
    Node& after = b.channel(40, 0, 0, {1, 3});
    b.run(2.0f);
    EXPECT_TRUE(Board::wet(basin));
    EXPECT_TRUE(Board::wet(after)) << "a filled basin passes its water on";
    EXPECT_EQ(b.markers(), 0);
}

TEST(WaterBasins, ChainOfTwoBasinsDrainsWhenTheFeedIsLifted) {
    Board b;
    b.fountain(0, 0, 0, 1, {3});
    Node& a = b.channel(20, 0, 0, {1, 3});
    Node& b1 = b.basin(40, 0, 0, 1);
    Node& b2 = b.basin(60, 0, 0, 1);
    // The water passes channel a and then the first basin before it gets to the second one, so the
    // run has to cover the delays of both.
    b.run(3.0f);
    ASSERT_EQ(b.markers(), 2);
    EXPECT_NE(Board::inlet<water::FuenteCubetaB>(b2, 1)->Agua2, nullptr);
    // Lifting the channel cuts off the first basin, and the second only loses its water because
    // the first stops passing it on. Both markers must go, and the second basin's jet with them.
    b.lift(a);
    b.run(0.5f);
    EXPECT_FALSE(Board::wet(a));
    EXPECT_FALSE(Board::wet(b1));
    EXPECT_FALSE(Board::wet(b2));
    EXPECT_EQ(b.markers(), 0);
    EXPECT_EQ(Board::inlet<water::FuenteCubetaB>(b2, 1)->Agua2, nullptr);
}

TEST(WaterDrain, LiftingABlockDrainsDownstreamPieceByPieceAndRefillsWhenPlaced) {
    Board b;
    b.fountain(0, 0, 0, 1, {3});
    Node& a = b.channel(20, 0, 0, {1, 3});
    Node& c = b.channel(40, 0, 0, {1, 3});
    Node& d = b.channel(60, 0, 0, {1, 3});
    Node& basin = b.basin(80, 0, 0, 1);
    // Three channels stand between the fountain's neighbour cell and the basin's, about 1.5 s of
    // outlet delays, well within the 4 s.
    b.run(4.0f);
    ASSERT_EQ(b.markers(), 1);

    b.lift(a);
    b.frames(1);
    EXPECT_FALSE(Board::wet(a)) << "its inlets rose above the height they filled at";
    // -1 means still wet. The loop starts one frame after the lift, so a piece that emptied during
    // that first frame is recorded as 1 too.
    int drainedAt[3] = {-1, -1, -1};
    Node* downstream[3] = {&c, &d, &basin};
    for (int f = 1; f <= 10; ++f) {
        b.frames(1);
        for (int i = 0; i < 3; ++i)
            if (drainedAt[i] < 0 && !Board::wet(*downstream[i])) drainedAt[i] = f;
    }
    for (int i = 0; i < 3; ++i) ASSERT_GE(drainedAt[i], 0) << "piece " << i << " never drained";
    // Pieces may empty in the same frame, as the update order can carry the change further along,
    // but a piece must not empty before the one that feeds it.
    EXPECT_LE(drainedAt[0], drainedAt[1]);
    EXPECT_LE(drainedAt[1], drainedAt[2]);
    EXPECT_LE(drainedAt[2], 4) << "each piece follows within a frame of the one before";
    EXPECT_EQ(b.markers(), 0);
    // An emptied piece has to close its outlet and cascade, or it would go on feeding its
    // neighbours without having water itself.
    EXPECT_FALSE(Board::outlet(c, 3)->activeSelf());
    EXPECT_FALSE(Board::cascade(c, 3)->activeSelf());

    // A junction that loses its source passes through 9 while it looks for another. It must end at
    // 0 or at a side, since 9 would count as wet.
    for (auto* j : b.rt.findAll<water::AguasControl>())
        EXPECT_NE(j->hayOrigen, 9) << "no junction stays searching";

    b.place(a, 20, 0, 0);
    // Refilling runs through the same outlet delays as the first filling, so it gets the same 4 s.
    b.run(4.0f);
    EXPECT_TRUE(Board::wet(a));
    EXPECT_TRUE(Board::wet(basin));
    EXPECT_EQ(b.markers(), 1);
}

TEST(WaterDrain, LiftingTheStoneFountainDrainsWhatItFed) {
    Board b;
    // The stone fountain is itself the source, and its builder sets no colour; the water it gives
    // is colour 1. Being movable, it can be lifted like a channel.
    Node& stone = b.stone(0, 0, 0, {1, 3});
    Node& a = b.channel(20, 0, 0, {1, 3});
    Node& west = b.channel(-20, 0, 0, {1, 3});
    Node& north = b.channel(0, 20, 0, {2, 4}, {0, 0, 0, 0});
    b.run(1.0f);
    EXPECT_EQ(Board::junction(a).hayColor, "color1");
    EXPECT_TRUE(Board::wet(west));
    EXPECT_FALSE(Board::wet(north)) << "the stone fountain's side 2 is closed";
    b.lift(stone);
    // Both neighbours lose their only source at once, so a few frames are enough, unlike filling,
    // which has to wait for delays.
    b.frames(3);
    EXPECT_FALSE(Board::wet(a));
    EXPECT_FALSE(Board::wet(west));
    b.place(stone, 0, 0, 0);
    b.run(1.0f);
    EXPECT_TRUE(Board::wet(a));
}

TEST(WaterDrain, BlockSetDownAwayFromWaterStaysDry) {
    Board b;
    b.fountain(0, 0, 0, 1, {3});
    Node& a = b.channel(20, 0, 0, {1, 3});
    b.run(2.0f);
    ASSERT_TRUE(Board::wet(a));
    b.lift(a);
    b.frames(2);
    // The cell at (20, 40) is two cells from the fountain's row, so none of the piece's inlets
    // touches water there.
    b.place(a, 20, 40, 0);
    b.run(2.0f);
    EXPECT_FALSE(Board::wet(a));
    // Placing the block turns the sphere group back on, which must not bring back an outlet that
    // was open before the lift; the outlet's own state has to be off.
    EXPECT_FALSE(Board::outlet(a, 3)->activeSelf());
}

TEST(WaterColoursMeet, TheFirstColourKeepsThePieceAndTheOtherRefillsItThroughTheSearch) {
    Board b;
    b.fountain(-20, 0, 0, 2, {3});
    b.channel(0, 0, 0, {1, 3});
    Node& left = b.channel(20, 0, 0, {1, 3});
    Node& mid = b.channel(40, 0, 0, {1, 3});
    Node& right = b.channel(60, 0, 0, {1, 3});
    b.fountain(80, 0, 0, 1, {1});
    // Colour 2 has to cross two channels before the middle piece, about 1 s, and colour 1 only
    // one, about half a second. The order of arrival is thus fixed by the layout.
    b.run(3.0f);
    // Colour 1 reaches the middle piece first (fewer pieces on its way) through its side 3.
    EXPECT_EQ(Board::junction(right).hayColor, "color1");
    EXPECT_EQ(Board::junction(mid).hayColor, "color1");
    EXPECT_EQ(Board::junction(mid).hayOrigen, 3);
    EXPECT_EQ(Board::junction(left).hayColor, "color2");
    // Inlet 1 is touched by colour 2 while the piece holds colour 1. It doesn't change the
    // junction, but it stays ready as the source to fall back on.
    auto* meetAt1 = Board::inlet<water::FuenteTest1>(mid, 1);
    ASSERT_NE(meetAt1->Agua2, nullptr) << "the meeting clone at the inlet where colour 2 waits";
    EXPECT_EQ(meetAt1->Agua2->name(), "AguaUnion1(Clone)") << "in the colour already in the piece";
    EXPECT_TRUE(platform::nearlyEqual(meetAt1->Agua2->localPosition(), {-12.07f, -1.4f, 0}, 1e-3f));

    // Taking the colour-1 piece away: the middle piece empties and refills with colour 2 from side 1.
    b.lift(right);
    // The water at side 1 is already waiting, so the search finds it quickly; the run also covers
    // the half second until outlet 3 shows again, now tagged with the new colour.
    b.run(2.0f);
    EXPECT_EQ(Board::junction(mid).hayOrigen, 1);
    EXPECT_EQ(Board::junction(mid).hayColor, "color2");
    EXPECT_EQ(Board::outlet(mid, 3)->tag(), "color2");
}

TEST(WaterColoursMeet, MeetingWhileFillingWaitsOneAndAHalfSeconds) {
    Board b;
    b.fountain(0, 0, 0, 1, {3});
    Node& mid = b.channel(20, 0, 0, {1, 3});
    b.frames(5);  // colour 1 is filling the piece
    ASSERT_EQ(Board::junction(mid).hayColor, "color1");
    // The second fountain is added while the first colour is still filling: five frames are 0.1 s,
    // and the outlets open only at about 0.5 s.
    b.fountain(40, 0, 0, 2, {1});
    b.frames(3);
    auto* in3 = Board::inlet<water::FuenteTest1>(mid, 3);
    ASSERT_TRUE(in3->triggered);
    EXPECT_EQ(in3->Agua2, nullptr);
    // Three frames and 1.3 s make 1.36 s since the second colour came, just short of the 1.5 s
    // wait. The next 0.3 s brings it to 1.66 s, just past it.
    b.run(1.3f);
    EXPECT_EQ(in3->Agua2, nullptr);
    b.run(0.3f);
    ASSERT_NE(in3->Agua2, nullptr);
    EXPECT_EQ(in3->Agua2->name(), "AguaUnion1(Clone)");
    EXPECT_EQ(Board::junction(mid).hayColor, "color1") << "the piece keeps its colour";
}

TEST(WaterSearch, SearchTriesSidesInOrderNotArrival) {
    Board b;
    b.fountain(-20, 0, 0, 1, {3});
    b.channel(0, 0, 0, {1, 3});
    b.channel(20, 0, 0, {1, 3});
    Node& p = b.channel(40, 0, 0, {1, 3});
    Node& feed3 = b.channel(60, 0, 0, {1, 3});
    b.fountain(80, 0, 0, 1, {1});
    // From the east the water crosses one channel and from the west two, so side 3 feeds the piece
    // first and side 1 is left touching water without being the origin.
    b.run(3.0f);
    ASSERT_EQ(Board::junction(p).hayOrigen, 3) << "fed first from side 3";
    b.lift(feed3);
    // Ten frames are enough because water already stands at side 1; nothing has to flow in again
    // from the fountain.
    b.run(0.2f);
    EXPECT_EQ(Board::junction(p).hayOrigen, 1);
    EXPECT_TRUE(Board::inlet(p, 1)->triggered);
}

// A block that touches water only through its sixth opening stays dry after a take-down: that
// side is never probed.
TEST(WaterSearch, SixthOpeningIsNeverProbed) {
    Board b;
    b.fountain(0, 0, 1, 1, {3});
    Node& top = b.channel(20, 0, 1, {1, 3, 6});
    // This block is in the same cell one level down. Its side 5 is closed and the fountain stands
    // a level higher, so the sixth opening is its only way to get water.
    Node& below = b.channel(20, 0, 0, {1, 3, 6});
    b.run(2.0f);
    ASSERT_TRUE(Board::wet(top));
    // Water arriving at side 6 does fill a piece and opens its outlets; it is only the search
    // after a loss that leaves this side out.
    EXPECT_EQ(Board::junction(below).hayOrigen, 6) << "the drain of the block above feeds it";
    EXPECT_TRUE(Board::outlet(below, 3)->activeSelf());
}

TEST(WaterSearch, APieceWetOnlyAtItsSixthOpeningStaysDryAfterATakeDown) {
    Board b;
    Node& side = b.fountain(0, 0, 0, 1, {3});  // feeds the lower block at side 1, first
    b.fountain(0, 0, 1, 1, {3});
    b.channel(20, 0, 1, {1, 3, 6});  // its drain reaches the lower block's sixth opening later
    Node& below = b.channel(20, 0, 0, {1, 3, 6});
    // The lower fountain touches the block directly, while the upper block must fill before its
    // drain opens. Side 1 therefore becomes the origin and side 6 is merely triggered.
    b.run(2.0f);
    ASSERT_EQ(Board::junction(below).hayOrigen, 1);
    ASSERT_TRUE(Board::inlet(below, 6)->triggered);
    b.lift(side);
    b.run(0.5f);
    // The junction ends at 0 although inlet 6 is still triggered, so a triggered inlet alone
    // doesn't mean that its piece is wet.
    EXPECT_EQ(Board::junction(below).hayOrigen, 0) << "side 6 still has water but is not searched";
    EXPECT_TRUE(Board::inlet(below, 6)->triggered);
}

TEST(WaterCascades, ChannelCascadeFeedsTheCentreInletLevelsBelow) {
    for (int drop : {1, 2, 3}) {
        SCOPED_TRACE("drop " + std::to_string(drop));
        Board b;
        b.fountain(0, 0, drop, 1, {3});
        Node& top = b.channel(20, 0, drop, {1, 3});
        Node& low = b.channel(40, 0, 0, {1, 3, 5});
        Node& basin = b.basin(60, 0, 0, 1);
        // After 1 s the cascade has been built, at about 0.5 s, but its exit sphere has yet to
        // come. The further 2.5 s cover that sphere, the lower piece's own delay and the basin.
        b.run(1.0f);
        Node* casc = Board::cascade(top, 3);
        ASSERT_TRUE(casc->activeSelf());
        auto* ct = casc->get<water::CascadaTest>();
        // altura is the drop in stack levels between the cascade and the piece it lands on. The
        // clone's name is the same for the three drops.
        EXPECT_EQ(ct->altura, drop);
        ASSERT_NE(ct->cascada, nullptr);
        EXPECT_EQ(ct->cascada->name(), "Cascada1_1(Clone)");
        b.run(2.5f);
        EXPECT_TRUE(ct->esferaSalida->activeSelf());
        // The exit sphere hangs 0.8 lower for each level, so a drop of 3 puts it at -2.4, where it
        // can touch the centre inlet of the lower piece.
        EXPECT_NEAR(ct->esferaSalida->localPosition().y, -0.8f * drop, 1e-4f);
        EXPECT_EQ(ct->esferaSalida->tag(), "color1");
        EXPECT_EQ(Board::junction(low).hayOrigen, 5);
        EXPECT_TRUE(Board::wet(basin));
        EXPECT_EQ(b.markers(), 1);
    }
}

TEST(WaterCascades, ExitSphereWaitsOneSecondAfterTheBuild) {
    Board b;
    b.fountain(0, 0, 1, 1, {3});
    Node& top = b.channel(20, 0, 1, {1, 3});
    b.channel(40, 0, 0, {1, 3, 5});
    b.run(0.56f);  // outlets (and the cascade) show 0.5 s after filling starts
    auto* ct = Board::cascade(top, 3)->get<water::CascadaTest>();
    ASSERT_NE(ct->cascada, nullptr);
    EXPECT_FALSE(ct->esferaSalida->activeSelf());
    // The cascade is built at about 0.5 s and the sphere is due 1 s later. The checks fall at 1.46
    // s and 1.66 s, on either side of 1.5 s.
    b.run(0.9f);
    EXPECT_FALSE(ct->esferaSalida->activeSelf());
    b.run(0.2f);
    EXPECT_TRUE(ct->esferaSalida->activeSelf());
}

TEST(WaterCascades, BlockedAndOpenEdges) {
    Board b;
    b.fountain(0, 0, 0, 2, {3});
    Node& a = b.channel(20, 0, 0, {1, 3});
    b.channel(40, 0, 0, {1, 3});  // same level: the path continues
    Node& edge = b.channel(20, 40, 0, {1, 3});
    b.fountain(0, 40, 0, 2, {3});  // nothing east of `edge` within reach: no floor
    b.run(1.5f);
    // A drop of 0 means that a neighbour at the same level takes the water, so there is neither a
    // falling cascade nor a closing clone.
    auto* cont = Board::cascade(a, 3)->get<water::CascadaTest>();
    EXPECT_EQ(cont->altura, 0);
    EXPECT_EQ(cont->Agua2, nullptr) << "no closing clone when the edge probe finds the neighbour";
    EXPECT_EQ(cont->cascada, nullptr);
    auto* open = Board::cascade(edge, 3)->get<water::CascadaTest>();
    // -1 stands for no floor within reach, as distinct from the 0 of a level neighbour. The edge
    // is then closed off by a clone in the water's colour, here 2.
    EXPECT_EQ(open->altura, -1);
    ASSERT_NE(open->Agua2, nullptr);
    EXPECT_EQ(open->Agua2->name(), "AguaCierre2(Clone)");
    EXPECT_TRUE(open->planoFin->activeSelf());
    // This takes the total to 5.5 s, past the 3 s after which the end plane goes away when a
    // cascade has been removed.
    b.run(4.0f);
    EXPECT_TRUE(open->planoFin->activeSelf()) << "with no floor the end plane stays";
}

TEST(WaterCascades, MovingABlockUnderTheCascadeRebuildsIt) {
    Board b;
    b.fountain(0, 0, 1, 1, {3});
    Node& top = b.channel(20, 0, 1, {1, 3});
    Node& low = b.channel(40, 0, 0, {1, 3, 5});
    b.run(3.0f);
    auto* ct = Board::cascade(top, 3)->get<water::CascadaTest>();
    ASSERT_EQ(ct->altura, 1);
    ASSERT_TRUE(Board::wet(low));
    // A block set into the cell beside the cascade at its level: drop 0, cascade removed.
    Node& block = b.channel(40, 0, 1, {1, 3});
    // The cascade must notice the new block by itself within two frames; nothing in the test tells
    // it that the board has changed.
    b.frames(2);
    EXPECT_EQ(ct->altura, 0);
    EXPECT_EQ(ct->cascada, nullptr);
    EXPECT_TRUE(ct->planoFin->activeSelf());
    // The exit sphere has to go along with the cascade, as it alone feeds the centre inlet of the
    // lower piece.
    EXPECT_FALSE(ct->esferaSalida->activeSelf());
    EXPECT_EQ(ct->Agua2, nullptr) << "the edge probe finds the new block: no closing clone";
    b.run(0.5f);
    EXPECT_FALSE(Board::wet(low)) << "the lower piece lost its feeding sphere";
    EXPECT_TRUE(Board::wet(block)) << "the new block is fed through the outlet";
    b.run(3.0f);
    EXPECT_FALSE(ct->planoFin->activeSelf()) << "the end plane goes 3 s after the removal";
}

TEST(WaterCascades, FountainCascadeOntoALowerBlock) {
    Board b;
    Node& f = b.fountain(0, 0, 1, 4, {3});
    Node& low = b.channel(20, 0, 0, {1, 3, 5});
    b.basin(40, 0, 0, 4);
    // At 0.2 s the lower piece is already fed: a fountain's cascade waits neither for the half
    // second of a channel's outlets nor for the extra second of its exit sphere.
    b.run(0.2f);
    // A fountain's cascade nodes have other names and another type than a channel's, so
    // Board::cascade would not find this one.
    Node* casc = Board::agua(f)->child("casc3");
    ASSERT_NE(casc, nullptr);
    auto* ct = casc->get<water::CascadaTest2>();
    EXPECT_EQ(ct->altura, 1);
    ASSERT_NE(ct->cascada, nullptr);
    EXPECT_EQ(Board::junction(low).hayOrigen, 5);
    b.run(2.0f);
    EXPECT_EQ(b.markers(), 1);
}

TEST(WaterCascades, FilterSphereShowsOnAPieceTopWithoutCentreInlet) {
    struct Case {
        std::initializer_list<int> lowOpen;
        bool filter;
    };
    for (Case k : {Case{{1, 3}, true}, {{1, 3, 5}, false}}) {
        Board b;
        b.fountain(0, 0, 1, 1, {3});
        Node& top = b.channel(20, 0, 1, {1, 3});
        b.channel(40, 0, 0, k.lowOpen);
        b.run(2.5f);
        auto* ct = Board::cascade(top, 3)->get<water::CascadaTest>();
        ASSERT_EQ(ct->altura, 1);
        // The cascade lands in both cases; only the lower piece's top differs. With side 5 closed
        // the filter sphere shows, and with it open the water goes into the piece instead.
        EXPECT_EQ(ct->esferaFiltrante->activeSelf(), k.filter);
    }
}

TEST(WaterCascades, ANewColourTakingOverThePieceRebuildsItsCascade) {
    Board b;
    Node& stone = b.stone(-20, 0, 1, {3});  // colour 1, first
    // Open at 1, 2 and 3, the piece can be fed from -x or +x, and in both cases pours over its +z
    // edge onto the lower block at (0, 20).
    Node& top = b.channel(0, 0, 1, {1, 2, 3}, {1, 3, 5, 0});
    b.channel(20, 0, 1, {1, 3});
    b.fountain(40, 0, 1, 2, {1});  // colour 2 waits at side 3
    b.channel(0, 20, 0, {1, 3, 5});
    b.run(3.0f);
    ASSERT_EQ(Board::junction(top).hayColor, "color1");
    auto* ct = Board::cascade(top, 2)->get<water::CascadaTest>();
    ASSERT_NE(ct->cascada, nullptr);
    EXPECT_EQ(ct->cascada->name(), "Cascada1_1(Clone)");
    b.lift(stone);
    // One second covers the search, which finds colour 2 at side 3, and the half second before the
    // cascade shows again. The first number in the clone's name follows the colour.
    b.run(1.0f);
    EXPECT_EQ(Board::junction(top).hayColor, "color2");
    ASSERT_NE(ct->cascada, nullptr);
    EXPECT_EQ(ct->cascada->name(), "Cascada2_1(Clone)");
}

TEST(WaterCascades, CentreInletFedByTwoCascades) {
    Board b;
    b.fountain(0, 0, 1, 1, {3});
    b.fountain(40, 0, 1, 1, {1});
    Node& low = b.channel(20, 0, 0, {1, 3, 5});
    b.run(2.0f);
    auto* centre = Board::inlet<water::FuenteTest1>(low, 5);
    EXPECT_EQ(Board::junction(low).hayOrigen, 5);
    // The junction stores just one origin, so the inlet keeps its own count of the spheres feeding
    // it; without that the loss of one cascade would look like the loss of both.
    EXPECT_EQ(centre->numOrigen5, 2);
}

// Two raised blocks pour into one centre inlet; lifting the block whose cascade the inlet
// recorded leaves the other cascade feeding it: the piece refills from it at once and keeps passing
// the water on, and drains once that block goes too.
TEST(WaterCascades, CentreInletFedByTwoCascadesRefillsFromTheOtherWhenOneGoes) {
    Board b;
    b.fountain(-20, 0, 1, 1, {3});
    Node& west = b.channel(0, 0, 1, {1, 3});
    b.fountain(20, 40, 1, 1, {4});
    // Open at 2 and 4, this block takes water from the fountain at +z and pours it over its -z
    // edge onto the same lower piece as the west block.
    Node& north = b.channel(20, 20, 1, {2, 4}, {0, 0, 0, 0});
    Node& low = b.channel(20, 0, 0, {1, 3, 5});
    Node& basin = b.basin(40, 0, 0, 1);
    b.run(3.0f);
    auto* centre = Board::inlet<water::FuenteTest1>(low, 5);
    ASSERT_EQ(centre->numOrigen5, 2);
    ASSERT_EQ(b.markers(), 1);
    Node* fromWest = Board::cascade(west, 3)->get<water::CascadaTest>()->esferaSalida;
    // Which cascade the inlet recorded depends on arrival, so the test asks the inlet. Lifting the
    // recorded one is the harder case, as the inlet must switch to the other sphere.
    Node& first = centre->otherObject.is(fromWest) ? west : north;
    Node& second = &first == &west ? north : west;

    b.lift(first);
    // Two seconds give the piece time to empty, refill from the remaining cascade and show its
    // outlets again, so that the basin is full once more.
    b.run(2.0f);
    EXPECT_EQ(Board::junction(low).hayOrigen, 5);
    EXPECT_TRUE(centre->triggered);
    EXPECT_TRUE(Board::outlet(low, 3)->activeSelf()) << "the refilled piece shows its outlets again";
    EXPECT_TRUE(Board::wet(basin));
    EXPECT_EQ(b.markers(), 1);

    // With the second block gone the count falls to none, and now the piece and the basin behind
    // it must drain for good.
    b.lift(second);
    b.run(1.0f);
    EXPECT_FALSE(Board::wet(low));
    EXPECT_FALSE(Board::wet(basin));
    EXPECT_EQ(b.markers(), 0);
}

TEST(WaterGoals, GoalPieceFiltersColourAndBringsOneMarker) {
    struct Case {
        int tipoPieza, accepted, water;
        bool fills;
    };
    // Kinds 2, 3, 4 and 6 get their own colour, and kind 3 a wrong one too. The last case shows
    // that kind 1 doesn't filter: it accepts colour 2 but still fills with colour 1.
    for (Case k : {Case{3, 2, 2, true},
                   {3, 2, 1, false},
                   {2, 1, 1, true},
                   {4, 3, 3, true},
                   {6, 1, 1, true},
                   {1, 2, 1, true}}) {
        SCOPED_TRACE("tipoPieza " + std::to_string(k.tipoPieza) + " water " + std::to_string(k.water));
        Board b;
        b.fountain(0, 0, 0, k.water, {3});
        Node& g = b.goal(20, 0, 0, k.accepted, k.tipoPieza, {1, 3});
        b.run(2.0f);
        EXPECT_EQ(Board::wet(g), k.fills);
        EXPECT_EQ(b.markers(), k.fills ? 1 : 0);
        auto* in = Board::inlet<water::FuenteTest3>(g, 1);
        EXPECT_EQ(in->Agua2, nullptr) << "no meeting clone for a refused colour";
    }
}

TEST(WaterGoals, ARefusedColourHandedOverByTheSearchLeavesThePieceDry) {
    Board b;
    b.fountain(0, 0, 0, 1, {3});                // colour 1 at side 1: refused
    Node& feed3 = b.channel(40, 0, 0, {1, 3});  // colour 2 at side 3, first
    b.fountain(60, 0, 0, 2, {1});
    b.fountain(20, -60, 0, 2, {2});  // colour 2 at side 4, later
    b.channel(20, -40, 0, {2, 4}, {0, 0, 0, 0});
    b.channel(20, -20, 0, {2, 4}, {0, 0, 0, 0});
    Node& g = b.goal(20, 0, 0, 2, 3, {1, 3, 4}, {1, 0, 5, 7});
    // Side 1 touches water at once, side 3 after one channel and side 4 after two, so by 3 s all
    // three have water and the first accepted one, side 3, is the origin.
    b.run(3.0f);
    ASSERT_EQ(Board::junction(g).hayOrigen, 3);
    // The search begins at side 1, where the refused colour stands, and ends there. The piece
    // stays dry even though side 4 holds the colour it accepts.
    b.lift(feed3);
    b.run(0.3f);
    EXPECT_EQ(Board::junction(g).hayOrigen, 0) << "side 1 is found first and refuses; side 4 is not tried";
    EXPECT_EQ(b.markers(), 0);
}

TEST(WaterGoals, GoalFedAtItsCentreBringsItsMarkerWithTheFallingWater) {
    Board b;
    b.fountain(0, 0, 1, 2, {3});
    // With side 5 open the piece is fed by the fountain's own cascade, which needs no outlet
    // delay, so the origin is already 5 after 0.2 s.
    Node& g = b.goal(20, 0, 0, 2, 2, {1, 3, 5});
    b.run(0.2f);
    ASSERT_EQ(Board::junction(g).hayOrigen, 5);
    EXPECT_EQ(b.markers(), 0) << "the falling water comes espera2 after the water";
    b.run(0.5f);
    auto* centre = Board::inlet<water::FuenteTest3>(g, 5);
    ASSERT_NE(centre->Agua4, nullptr);
    EXPECT_TRUE(platform::nearlyEqual(centre->Agua4->localPosition(), {-14.8f, -3.28f, 0}, 1e-3f));
    // The marker belongs to the falling water in Agua4 and not to the junction, so it comes later
    // than the origin. The next 3 s check that it neither goes away nor is doubled.
    EXPECT_EQ(b.markers(), 1);
    b.run(3.0f);
    EXPECT_EQ(b.markers(), 1) << "the centre keeps its falling water";
}

TEST(WaterGoals, JetAndLargeFountainPlacement) {
    Board b;
    b.fountain(0, 0, 0, 3, {3});
    // Colour 3 matches the accepted colour and the kind is 4, for which both Agua7 and Agua8 are
    // created. Their positions are local to the parent, while the angle is compared in world
    // space.
    Node& g = b.goal(20, 0, 0, 3, 4, {1, 3}, {1, 0, 5, 0});
    b.run(1.0f);
    auto* in = Board::inlet<water::FuenteTest3>(g, 1);
    ASSERT_NE(in->Agua7, nullptr);
    EXPECT_TRUE(platform::nearlyEqual(in->Agua7->localPosition(), {-4, 1.06f, -4}, 1e-3f));
    EXPECT_LT(platform::angleBetween(in->Agua7->rotation(), platform::Quat::euler(0, 15, 0)), 0.1f);
    ASSERT_NE(in->Agua8, nullptr);
    EXPECT_TRUE(platform::nearlyEqual(in->Agua8->localPosition(), {10, -2, -10}, 1e-3f));
    ASSERT_NE(in->Agua4, nullptr) << "the falling water";
    EXPECT_EQ(b.markers(), 1);
    // At 3.5 s in all the inflow clone has been removed and its pointer cleared, so code that
    // reads Agua1 later must expect null.
    b.run(2.5f);
    EXPECT_EQ(in->Agua1, nullptr) << "the inflow goes 2 s after the falling water";
}

}  // namespace
}  // namespace watertest
