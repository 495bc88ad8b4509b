// Every test starts from the state the program starts in, whatever the tests before it left.
#include <gtest/gtest.h>

#include "testing/program_state.h"

namespace {

class ResetBeforeEachTest : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { reset_program_state(); }
};

// Registered before main runs: no fixture has to remember it.
[[maybe_unused]] const bool registered = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new ResetBeforeEachTest);
    return true;
}();

}  // namespace
