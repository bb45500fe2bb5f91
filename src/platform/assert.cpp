/*
 * Prints a failed check to standard error and flushes it before abort, which skips normal exit
 * cleanup.
 */
#include "platform/assert.h"

#include <cstdio>
#include <cstdlib>

namespace platform {

void assertionFailed(const char* condition, const char* what, const char* file, int line) {
    std::fprintf(stderr, "acequia: programming error at %s:%d: %s (%s does not hold)\n", file, line, what, condition);
    std::fflush(stderr);
    std::abort();
}

}  // namespace platform
