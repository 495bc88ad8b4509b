#include "desktop/controller.h"

#include <atomic>

#include "host/process.h"

namespace {

// Far more than any controller prints (ibus lists a few hundred engines in some 20 KB); an answer
// that does not fit is taken as none, never as a cut list.
constexpr std::size_t kAnswerRoom = std::size_t{64} * 1024;
constexpr std::size_t kMostArguments = 6;

std::atomic<int> answer_ms{kControllerAnswerMs};

}  // namespace

HostClock::time_point answer_deadline() {
    return HostClock::now() + std::chrono::milliseconds(answer_ms.load());
}

void set_controller_answer_ms(int ms) {
    answer_ms = ms > 0 ? ms : kControllerAnswerMs;
}

std::optional<std::string> run_controller(const char* program,
                                          std::initializer_list<const char*> arguments,
                                          HostClock::time_point deadline) {
    if (arguments.size() > kMostArguments) return std::nullopt;
    return run_for_output(program, arguments, deadline, kAnswerRoom);
}

std::string_view trimmed(std::string_view text) {
    constexpr std::string_view blanks = " \t\r\n";
    std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}
