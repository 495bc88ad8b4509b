#include "machine/host_input_method.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "machine/dos_device.h"
#include "machine/dos_machine.h"
#include "machine/dos_msknj.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// The driver's entry, in a segment of its own.
constexpr FarAddress kDriverEntry{0x0010, 0xE800};
constexpr std::uint16_t kFailed = 0xFFFF;

// Far more than any controller prints (ibus lists a few hundred engines in some 20 KB); an answer
// that does not fit is taken as none, never as a cut list.
constexpr std::size_t kAnswerRoom = 64 * 1024;
// ibus engine names are short identifiers ("mozc-jp", "xkb:jp::jpn").
constexpr std::size_t kEngineNameMax = 64;

// fcitx5-remote and fcitx-remote print 0 (no input context), 1 (inactive) or 2 (active).
enum class HostState { closed = 0, inactive = 1, active = 2 };

// fcitx's controllers report and switch a state; ibus names the engine in use and switches
// engines, an engine that is a plain keyboard layout meaning "off".
enum class Family { fcitx, ibus };

struct Controller {
    const char* program;
    Family family;
    const char* name;  // the driver's name, 8 characters
};
constexpr const char* kIbus = "ibus";
constexpr std::array<Controller, 3> kControllers{{
    {"fcitx5-remote", Family::fcitx, "FCITX   "},
    {"fcitx-remote", Family::fcitx, "FCITX   "},
    {kIbus, Family::ibus, "IBUS    "},
}};

// The controller found, whether the input method was active when it was found, and what zel has
// switched it to since, if anything. For ibus also the engines "off" and "on" switch to, each
// known from the start or looked up when first needed.
struct Host {
    const Controller* controller = nullptr;
    bool active_at_start = false;
    std::optional<bool> left_active;
    std::string layout_engine;
    std::string input_engine;
};
Host host;

int remaining_ms(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

Clock::time_point answer_deadline() {
    return Clock::now() + std::chrono::milliseconds(kControllerAnswerMs);
}

// Reads what the controller writes until it closes its end or the deadline passes; `fits` tells
// whether all of it fitted in kAnswerRoom.
std::string read_answer(int fd, Clock::time_point deadline, bool& closed, bool& fits) {
    std::string answer;
    closed = false;
    fits = true;
    while (!closed) {
        pollfd p{fd, POLLIN, 0};
        int ready = poll(&p, 1, remaining_ms(deadline));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        char chunk[4096];
        ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            closed = true;
        } else if (answer.size() + static_cast<std::size_t>(got) <= kAnswerRoom) {
            answer.append(chunk, static_cast<std::size_t>(got));
        } else {
            fits = false;
        }
    }
    return answer;
}

// Waits for the controller to end before the deadline. One that does not, or that left
// something behind holding its output open, is killed with its whole process group while its
// own process is still unreaped, so that the group's number cannot have passed to another.
// True when it ended by itself with status 0.
bool reap(pid_t pid, Clock::time_point deadline, bool output_closed) {
    bool ended = false;
    for (;;) {
        siginfo_t info{};
        int r = waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return false;  // not ours to wait for any more
        ended = info.si_pid == pid;
        if (ended || remaining_ms(deadline) == 0) break;
        poll(nullptr, 0, 2);
    }
    if (!ended || !output_closed) kill(-pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs a controller with up to two arguments, without a shell: its standard output into a pipe
// (never onto ours), its input and errors on /dev/null, in a process group of its own. Its
// answer, when it ended with status 0 before the deadline.
std::optional<std::string> run_controller(const char* program,
                                          std::initializer_list<const char*> arguments,
                                          Clock::time_point deadline) {
    std::array<char*, 4> argv{const_cast<char*>(program)};
    if (arguments.size() > argv.size() - 2) return std::nullopt;
    std::size_t n = 1;
    for (const char* argument : arguments) argv[n++] = const_cast<char*>(argument);
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&files, out[1], 1);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigset_t defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int s : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGCHLD}) sigaddset(&defaults, s);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(
        &attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    pid_t pid = 0;
    int failed = posix_spawnp(&pid, program, &files, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    close(out[1]);
    if (failed != 0) {
        close(out[0]);
        return std::nullopt;
    }
    bool closed = false;
    bool fits = true;
    std::string answer = read_answer(out[0], deadline, closed, fits);
    close(out[0]);
    if (!reap(pid, deadline, closed) || !closed || !fits) return std::nullopt;
    return answer;
}

std::string_view trimmed(std::string_view text) {
    constexpr std::string_view blanks = " \t\r\n";
    std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Calls `each` with every line of `text`, until it returns true.
template <typename Each>
void for_each_line(std::string_view text, Each each) {
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        if (each(text.substr(0, end))) return;
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    }
}

// Names are passed on to `ibus engine` as they are, so only plain identifiers are taken: no
// blanks, quotes or brackets of the lists they come from, and nothing ibus could read as an
// option.
bool is_engine_name(std::string_view name) {
    if (name.empty() || name.size() > kEngineNameMax || name.front() == '-') return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return c > ' ' && c < 0x7F &&
               std::string_view("'\"\\,[]").find(c) == std::string_view::npos;
    });
}

bool is_layout_engine(std::string_view engine) {
    return engine.starts_with("xkb:");
}

// Where an engine of its kind is kept: the one "off" switches to, or the one "on" switches to.
std::string& engine_slot(std::string_view engine) {
    return is_layout_engine(engine) ? host.layout_engine : host.input_engine;
}

// `ibus engine` prints the name of the engine in use.
std::optional<std::string> engine_in_use(Clock::time_point deadline) {
    std::optional<std::string> answer = run_controller(kIbus, {"engine"}, deadline);
    if (!answer) return std::nullopt;
    std::string_view name = trimmed(*answer);
    if (!is_engine_name(name)) return std::nullopt;
    return std::string(name);
}

// `ibus read-config` prints each setting as "  key: value", the value in GLib's text form:
// "preload-engines: ['mozc-jp', 'xkb:jp::jpn']", or "@as []" for none. The first layout and
// the first input method there fill whichever of the two engines is still unknown.
void take_preloaded_engines() {
    std::optional<std::string> answer = run_controller(kIbus, {"read-config"}, answer_deadline());
    if (!answer) return;
    for_each_line(*answer, [](std::string_view line) {
        line = trimmed(line);
        constexpr std::string_view key = "preload-engines:";
        if (!line.starts_with(key)) return false;
        std::size_t open = line.find('[');
        std::size_t end = line.find(']', open);
        if (open == std::string_view::npos || end == std::string_view::npos) return true;
        std::string_view items = line.substr(open + 1, end - open - 1);
        while (!items.empty()) {
            std::size_t comma = items.find(',');
            std::string_view item = trimmed(items.substr(0, comma));
            items = comma == std::string_view::npos ? std::string_view{} : items.substr(comma + 1);
            if (item.size() < 2 || (item.front() != '\'' && item.front() != '"') ||
                item.back() != item.front())
                continue;
            std::string_view name = item.substr(1, item.size() - 2);
            if (!is_engine_name(name)) continue;
            if (std::string& slot = engine_slot(name); slot.empty()) slot = name;
        }
        return true;
    });
}

// `ibus list-engine` prints "language: ..." headers, each followed by "  name - description"
// lines. The first plain Japanese or US layout there.
std::string listed_layout_engine() {
    std::optional<std::string> answer = run_controller(kIbus, {"list-engine"}, answer_deadline());
    std::string found;
    if (!answer) return found;
    for_each_line(*answer, [&found](std::string_view line) {
        line = trimmed(line);
        std::string_view name = line.substr(0, line.find_first_of(" \t"));
        if (!is_engine_name(name) ||
            !(name.starts_with("xkb:jp::") || name.starts_with("xkb:us::")))
            return false;
        found = name;
        return true;
    });
    return found;
}

// "Off": the layout zel started with, else the user's first preloaded layout, else a plain
// Japanese or US layout that ibus has. "On": the engine zel started with, else the user's first
// preloaded input method. Empty when there is none.
const std::string& engine_for(bool active) {
    std::string& engine = active ? host.input_engine : host.layout_engine;
    if (engine.empty()) take_preloaded_engines();
    if (engine.empty() && !active) engine = listed_layout_engine();
    return engine;
}

// Whether the input method is active, as the controller says.
std::optional<bool> read_active(const Controller& controller, Clock::time_point deadline,
                                std::string* engine = nullptr) {
    if (controller.family == Family::ibus) {
        std::optional<std::string> name = engine_in_use(deadline);
        if (!name) return std::nullopt;
        if (engine) *engine = *name;
        return !is_layout_engine(*name);
    }
    std::optional<std::string> answer = run_controller(controller.program, {}, deadline);
    if (!answer) return std::nullopt;
    std::string_view state = trimmed(*answer);
    if (state.size() != 1 || state[0] < '0' || state[0] > '2') return std::nullopt;
    return static_cast<HostState>(state[0] - '0') == HostState::active;
}

bool switch_active(bool active) {
    if (host.controller->family == Family::fcitx)
        return run_controller(host.controller->program, {active ? "-o" : "-c"}, answer_deadline())
            .has_value();
    const std::string& engine = engine_for(active);
    return !engine.empty() && run_controller(kIbus, {"engine", engine.c_str()}, answer_deadline());
}

// Function 5: a request with bit 15 switches (off when bit 0 is set, on otherwise); without it
// the mode is read. A read that fails answers off, so that nothing is switched on its word.
std::uint16_t mode_call(Funcparm& call) {
    if (call.wMode & kMsknjSet) {
        bool active = !(call.wMode & kMsknjOff);
        if (!switch_active(active)) return kFailed;
        host.left_active = active;
        return 0;
    }
    std::optional<bool> active = read_active(*host.controller, answer_deadline());
    bool on = active.value_or(false);
    call.wMode = static_cast<std::uint16_t>((on ? kMsknjOn : kMsknjOff) | kMsknjMode2);
    return active ? 0 : kFailed;
}

// The far entry of the interface: the call record's address is the argument on the stack.
void msknj_entry(CpuRegs& r) {
    FarAddress bufp{peekw({static_cast<std::uint16_t>(r.sp + 4), r.ss}),
                    peekw({static_cast<std::uint16_t>(r.sp + 6), r.ss})};
    Funcparm call = dos_load<Funcparm>(bufp);
    if (call.wFunc == kMsknjGetName) {
        Kkname name{};
        name.wLevel = 1;
        std::memcpy(name.rgchName, host.controller->name, 8);
        dos_store(call.lpKkname, name);
        r.ax = 0;
    } else if (call.wFunc == kMsknjMode) {
        r.ax = mode_call(call);
        dos_store(bufp, call);
    } else {
        r.ax = kFailed;
    }
}

// A run that ends without giving the input method back (a data file that cannot be read ends
// the run right after start-up switched it off; Ctrl-C in the field editor) must not leave the
// user's desktop in zel's state.
void give_back_at_exit() {
    if (host.controller && host.left_active && *host.left_active != host.active_at_start)
        switch_active(host.active_at_start);
}

}  // namespace

bool host_session_visible(bool standard_input_is_terminal, const char* display,
                          const char* wayland_display) {
    auto set = [](const char* v) { return v && *v; };
    return standard_input_is_terminal && (set(display) || set(wayland_display));
}

void host_input_method_reset() {
    host = Host{};
}

bool offer_host_input_method() {
    if (!host_session_visible(isatty(0), std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY")))
        return false;
    return install_host_input_method();
}

bool install_host_input_method() {
    Clock::time_point deadline = answer_deadline();
    host = Host{};
    for (const Controller& controller : kControllers) {
        std::string engine;
        if (std::optional<bool> active = read_active(controller, deadline, &engine)) {
            host.controller = &controller;
            host.active_at_start = *active;
            if (!engine.empty()) engine_slot(engine) = engine;
            break;
        }
    }
    if (!host.controller) return false;
    static bool registered = std::atexit(give_back_at_exit) == 0;
    (void)registered;
    std::array<std::uint8_t, 4> entry;
    std::memcpy(entry.data(), &kDriverEntry, entry.size());
    install_handler_at(kDriverEntry, msknj_entry);
    install_char_device("MS$KANJI", kDeviceIsCharacter | kDeviceTakesControlData, entry);
    return true;
}
