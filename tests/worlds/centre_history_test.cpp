// A centre inlet fed by two cascades keeps its water when the cascade that reached it first is
// taken away: the engine's water remembers which sphere fed the centre, and the water model,
// which settles each arrangement afresh, says the second cascade feeds it. The board: two raised
// fountains of colour 1 on a 6x6 board, the near one pouring through a movable raised straight,
// the far one through two fixed raised straights, both cascading onto a T with a centre inlet
// over a basin (a colour-2 basin that no water reaches keeps the level from ending).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "authoring.h"
#include "levels/nrbf.h"
#include "platform/files.h"
#include "puzzle/water_model.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;

const std::string kData = std::string(ACEQUIA_PUZZLE_DATA) + "/";

// The piece at x, z and height y in the engine's water report: "[x,y,z,colour,goal,met]".
std::string reported(const std::string& water, const std::string& place) {
    auto at = water.find("[" + place + ",");
    if (at == std::string::npos) return "<missing>";
    return water.substr(at, water.find(']', at) - at + 1);
}

TEST(CentreFedTwice, KeepsItsWaterWhenTheFirstCascadeIsTakenAway) {
    const fs::path dir = fs::temp_directory_path() / ("acequia-centre-twice-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string error;
    auto save = authoring::readRecord(kData + "centre-fed-twice-first-feeder-goes.json", error);
    ASSERT_TRUE(save) << error;
    ASSERT_TRUE(platform::files::writeAtomic((dir / "gm149.bytes").string(), levels::encodeSave(*save), &error)) << error;

    auto run = testsupport::runProgram(std::string(ACEQUIA_EXE) + " --headless --dev-dir " + dir.string() +
                                       " --level 149 --script " + kData + "lift-first-feeder.txt --frames 600 --water");
    fs::remove_all(dir);
    ASSERT_EQ(run.code, 0) << run.out;
    EXPECT_NE(run.out.find("\"moves\":1"), std::string::npos) << "the straight was lifted away: " << run.out;
    EXPECT_EQ(reported(run.out, "-20,3.95,40"), "[-20,3.95,40,0,0,0]") << "the straight, dry on the ground";
    EXPECT_EQ(reported(run.out, "0,3.95,0"), "[0,3.95,0,1,0,0]") << "the centre inlet keeps colour 1";
    EXPECT_EQ(reported(run.out, "0,3.95,20"), "[0,3.95,20,1,1,1]") << "and its basin its goal marker";

    // The model on the board as it ends: the same.
    puzzle::BoardResult board = puzzle::fromSave(*save);
    ASSERT_TRUE(board.board) << board.error;
    puzzle::Board after = *board.board;
    const int straight = after.at(1, 2, 1);
    ASSERT_GE(straight, 0);
    after.pieces[static_cast<std::size_t>(straight)].row = 4;
    after.pieces[static_cast<std::size_t>(straight)].level = 0;
    const puzzle::Flow flow = puzzle::settle(after);
    EXPECT_EQ(flow.colour[static_cast<std::size_t>(after.at(2, 2, 0))], 1);
    EXPECT_TRUE(flow.met(after, static_cast<std::size_t>(after.at(2, 3, 0))));
}

}  // namespace
