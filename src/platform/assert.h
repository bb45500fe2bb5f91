// Checks for programmer errors: a side or colour index out of its range, a collision slot that
// does not belong to its volume, a frame started inside a frame. They are on in Debug and
// sanitizer builds and wherever ACEQUIA_ASSERTIONS is defined, and compiled out otherwise. A
// failed check prints what failed and where, then aborts. Bad data (files, input, settings) is
// never checked this way: it gets an error of its own and the game goes on.
#pragma once

namespace platform {
[[noreturn]] void assertionFailed(const char* condition, const char* what, const char* file, int line);
}  // namespace platform

#if !defined(NDEBUG) || defined(ACEQUIA_ASSERTIONS)
#define ACEQUIA_ASSERTIONS_ON 1
#define ACEQUIA_ASSERT(condition, what) \
    ((condition) ? static_cast<void>(0) : ::platform::assertionFailed(#condition, what, __FILE__, __LINE__))
#else
#define ACEQUIA_ASSERTIONS_ON 0
#define ACEQUIA_ASSERT(condition, what) static_cast<void>(0)
#endif
