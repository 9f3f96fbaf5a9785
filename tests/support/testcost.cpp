// Linked into every test executable (tests/CMakeLists.txt): before main()
// runs, passwords are hashed at the cheap test cost, so a test run does not
// spend its minutes in Argon2id at 64 MiB. The one test of the production
// cost switches back to it itself.
#include "core/password.h"

namespace {
[[maybe_unused]] const bool kTestCost = [] {
    Password::useTestCost();
    return true;
}();
} // namespace
