// Bounded runs of the desktop's command-line tools (input-method controllers, the session bus's
// client), each in a process group of its own and never on the terminal.
#pragma once

#include <chrono>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

// How long a call of the controller may take before it counts as not answering (and is killed).
inline constexpr int kControllerAnswerMs = 200;

using HostClock = std::chrono::steady_clock;

// Now plus the bound of a call.
HostClock::time_point answer_deadline();
// Lengthens the bound, for tests on a loaded machine that do not check the bound itself; 0 puts
// kControllerAnswerMs back.
void set_controller_answer_ms(int ms);

// Runs `program` with up to six arguments, without a shell: its standard output into a pipe
// (never onto ours), its input and errors on /dev/null, in a process group of its own. Its
// answer, when it ended with status 0 before the deadline and all it wrote fitted in 64 KB.
std::optional<std::string> run_controller(const char* program,
                                          std::initializer_list<const char*> arguments,
                                          HostClock::time_point deadline);

std::string_view trimmed(std::string_view text);

// Calls `each` with every line of `text`, until it returns true.
template <typename Each>
void for_each_line(std::string_view text, Each each) {
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        if (each(text.substr(0, end))) return;
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    }
}
