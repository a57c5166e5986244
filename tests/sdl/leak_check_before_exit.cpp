// Under AddressSanitizer: the leak check runs once every test has finished, while the threads the
// graphics and sound drivers leave behind are idle, instead of at exit, where LeakSanitizer's
// tracer has been seen to crash ("Tracer caught signal 11") as those threads wound down.
#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>

namespace {

class LeakCheckBeforeExit : public ::testing::Environment {
public:
    // A leak ends the run with LeakSanitizer's report and a failing exit status, as at exit; the
    // check at exit is then skipped.
    void TearDown() override { __lsan_do_leak_check(); }
};

[[maybe_unused]] ::testing::Environment* const kLeakCheck =
    ::testing::AddGlobalTestEnvironment(new LeakCheckBeforeExit);

}  // namespace
#endif
