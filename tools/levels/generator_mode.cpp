#include "generator_mode.h"
#include "authoring.h"
namespace authoring {
std::vector<std::pair<std::string, puzzle::Board>> randomBoards(int, std::uint64_t) { return {}; }
int generateCommand(int, char**) { return 1; }
}
