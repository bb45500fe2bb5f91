// The main of every test executable: runs the tests with a listener that puts every game static
// back to its start value (content::resetGame) before each test, so nothing one test leaves in a
// static leaks into the next.
#include <gtest/gtest.h>

#include "content/statics.h"

namespace {

class ResetGameStatics : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { content::resetGame(); }
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetGameStatics);
    return RUN_ALL_TESTS();
}
