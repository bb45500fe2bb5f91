// acequia: the game in a desktop window, or headless with --headless (see --help).
#include <cstdio>

#include "app/runner.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = app::parseOptions(args, &error);
    if (!options) {
        std::fprintf(stderr, "acequia: %s\n\n%s", error.c_str(), app::usage().c_str());
        return 1;
    }
    if (options->help) {
        std::fputs(app::usage().c_str(), stdout);
        return 0;
    }
    return app::run(*options);
}
