#include "desktop/host_input_method.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "desktop/host_controller.h"
#include "desktop/host_framework.h"
#include "host/descriptor.h"
#include "host/signals.h"
#include "machine/dos_device.h"
#include "machine/dos_machine.h"
#include "machine/dos_msknj.h"

namespace {

// The driver's entry, in a segment of its own.
constexpr FarAddress kDriverEntry{0x0010, 0xE800};
constexpr std::uint16_t kFailed = 0xFFFF;

// ibus engine names are short identifiers ("mozc-jp", "xkb:jp::jpn").
constexpr std::size_t kEngineNameMax = 64;

// fcitx5-remote and fcitx-remote print 0 (no input context), 1 (inactive) or 2 (active).
enum class FcitxState { closed = 0, inactive = 1, active = 2 };

// fcitx's controllers report and switch a state; ibus names the engine in use and switches
// engines, an engine that is a plain keyboard layout meaning "off".
enum class Family { fcitx, ibus };

struct Controller {
    const char* program;
    Family family;
    Framework framework;
    const char* name;  // the driver's name, 8 characters
};
constexpr const char* kIbus = "ibus";
constexpr std::array<Controller, 3> kControllers{{
    {"fcitx5-remote", Family::fcitx, Framework::fcitx5, "FCITX   "},
    {"fcitx-remote", Family::fcitx, Framework::fcitx, "FCITX   "},
    {kIbus, Family::ibus, Framework::ibus, "IBUS    "},
}};

// What the controller reports: active or not, and for ibus the engine in use.
struct State {
    bool active = false;
    std::string engine;
    bool operator==(const State&) const = default;
};

// Owned by the worker: the controller found, the state it was found in, what zel's last switch
// left (read back after the switch), and for ibus the engines "off" and "on" switch to, each
// known from the start or looked up when first needed.
struct Host {
    const Controller* controller = nullptr;
    State at_start;
    std::optional<State> left;
    std::string layout_engine;
    std::string input_engine;
};
Host host;

// What the program asks for: off, on, or the state the input method was found in.
enum class Target { off, on, at_start };

// What the environment says about the session, taken on the program's own thread.
struct Session {
    std::string xmodifiers;
    std::string gtk_im_module;
    std::string qt_im_module;
    std::optional<std::string> bus_address;
};

// Between the program and the worker. The program only posts what it wants and reads what is
// known, so that no call of a controller ever holds the screen; the worker calls them in turn.
struct Agent {
    std::mutex lock;
    std::condition_variable changed;
    std::deque<Target> pending;  // in the order asked
    bool searched = false;
    std::optional<Target> doing;  // taken from the requests, being carried out
    bool stop = false;
    bool active_shown = false;  // what the last switch left, once searched
    std::thread worker;
};
Agent agent;

// A read before the search has ended answers "on, mode 1", a mode the desktop's input method
// never reports: switched back to, it means "as it was found".
constexpr std::uint16_t kModeAsFound = kMsknjOn | kMsknjMode1;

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

// The state as the controller reports it now.
std::optional<State> read_state(const Controller& controller, HostClock::time_point deadline) {
    if (controller.family == Family::ibus) {
        std::optional<std::string> answer = run_controller(kIbus, {"engine"}, deadline);
        if (!answer) return std::nullopt;
        std::string_view name = trimmed(*answer);
        if (!is_engine_name(name)) return std::nullopt;
        return State{!is_layout_engine(name), std::string(name)};
    }
    std::optional<std::string> answer = run_controller(controller.program, {}, deadline);
    if (!answer) return std::nullopt;
    std::string_view state = trimmed(*answer);
    if (state.size() != 1 || state[0] < '0' || state[0] > '2') return std::nullopt;
    return State{static_cast<FcitxState>(state[0] - '0') == FcitxState::active, {}};
}

// Switches, then records what the input method reports afterwards: its exit status says
// nothing (`ibus engine` fails after switching to an engine whose layout is "default").
void switch_to(const State& wanted) {
    const Controller& controller = *host.controller;
    if (controller.family == Family::fcitx) {
        run_controller(controller.program, {wanted.active ? "-o" : "-c"}, answer_deadline());
    } else if (!wanted.engine.empty()) {
        run_controller(kIbus, {"engine", wanted.engine.c_str()}, answer_deadline());
    } else {
        return;
    }
    if (std::optional<State> now = read_state(controller, answer_deadline())) host.left = *now;
}

// On or off, when the input method is readable and not so already; an unreadable one is left
// alone, so that nothing is switched on a guess.
void switch_active(bool active) {
    std::optional<State> now = read_state(*host.controller, answer_deadline());
    if (!now || now->active == active) return;
    State wanted{active, {}};
    if (host.controller->family == Family::ibus) wanted.engine = engine_for(active);
    switch_to(wanted);
}

// Back to the state it was found in, only when zel's own switch is what it still shows: an
// input method zel never changed, or that the user has changed since, is left as it is.
void give_back() {
    if (!host.left || *host.left == host.at_start) return;
    std::optional<State> now = read_state(*host.controller, answer_deadline());
    if (now && *now == *host.left) switch_to(host.at_start);
}

// The first controller of a framework that runs and that answers within kControllerAnswerMs in
// all. No controller of a framework that is not running is ever called: fcitx5-remote alone
// makes the session bus start fcitx5, which takes over from a running IBus.
void search(const Session& session) {
    HostClock::time_point deadline = answer_deadline();
    std::vector<Framework> named = frameworks_named(
        session.xmodifiers.c_str(), session.gtk_im_module.c_str(), session.qt_im_module.c_str());
    for (const Controller& controller : kControllers) {
        if (std::find(named.begin(), named.end(), controller.framework) == named.end()) continue;
        if (!framework_runs(controller.framework, session.bus_address, deadline)) continue;
        if (std::optional<State> state = read_state(controller, deadline)) {
            host.controller = &controller;
            host.at_start = *state;
            if (!state->engine.empty()) engine_slot(state->engine) = state->engine;
            return;
        }
    }
}

void apply(Target target) {
    if (!host.controller) return;
    if (target == Target::at_start) {
        give_back();
    } else {
        switch_active(target == Target::on);
    }
}

bool active_now() {
    return host.left.value_or(host.at_start).active;
}

void work(Session session) {
    search(session);
    std::unique_lock held(agent.lock);
    agent.searched = true;
    agent.active_shown = host.controller && active_now();
    agent.changed.notify_all();
    for (;;) {
        agent.changed.wait(held, [] { return !agent.pending.empty() || agent.stop; });
        if (agent.pending.empty()) return;
        Target target = agent.pending.front();
        agent.pending.pop_front();
        agent.doing = target;
        held.unlock();
        apply(target);
        held.lock();
        agent.doing.reset();
        agent.active_shown = host.controller && active_now();
        agent.changed.notify_all();
    }
}

// Signals belong to the program's thread: the worker blocks them all, and its controllers get
// a mask and defaults of their own.
void start_worker(Session session) {
    with_all_signals_blocked([&session] { agent.worker = std::thread(work, std::move(session)); });
}

// Ends the worker once it has done what was asked of it, or, with `drop`, what it is doing.
void stop_worker(bool drop) {
    if (!agent.worker.joinable()) return;
    {
        std::lock_guard held(agent.lock);
        if (drop) agent.pending.clear();
        agent.stop = true;
        agent.changed.notify_all();
    }
    agent.worker.join();
}

void post(Target target) {
    std::lock_guard held(agent.lock);
    agent.pending.push_back(target);
    agent.changed.notify_all();
}

// What the last request asked for, else what the last switch left; before the search has ended
// and with nothing asked, "as it was found".
std::uint16_t mode_shown() {
    std::lock_guard held(agent.lock);
    std::optional<Target> last = agent.pending.empty() ? agent.doing : agent.pending.back();
    bool active = agent.active_shown;
    if (last == Target::at_start || (!last && !agent.searched)) {
        if (!agent.searched) return kModeAsFound;
        active = host.controller && host.at_start.active;
    } else if (last) {
        active = *last == Target::on;
    }
    return active ? kMsknjOn | kMsknjMode2 : kMsknjOff | kMsknjMode2;
}

// Function 5: a request with bit 15 switches (off when bit 0 is set, on otherwise, back to the
// state found with mode 1); without it the mode is read. Neither waits for the controller.
std::uint16_t mode_call(Funcparm& call) {
    if (call.wMode & kMsknjSet) {
        if (call.wMode & kMsknjOff)
            post(Target::off);
        else
            post((call.wMode & kMsknjMode1) ? Target::at_start : Target::on);
        return 0;
    }
    call.wMode = mode_shown();
    return 0;
}

// The far entry of the interface: the call record's address is the argument on the stack.
void msknj_entry(CpuRegs& r) {
    FarAddress bufp{peekw({static_cast<std::uint16_t>(r.sp + 4), r.ss}),
                    peekw({static_cast<std::uint16_t>(r.sp + 6), r.ss})};
    Funcparm call = dos_load<Funcparm>(bufp);
    if (call.wFunc == kMsknjGetName) {
        Kkname name{};
        name.wLevel = 1;
        // Until the search ends the driver cannot tell which it is.
        const char* driver = "HOST IM ";
        {
            std::lock_guard held(agent.lock);
            if (agent.searched && host.controller) driver = host.controller->name;
        }
        std::memcpy(name.rgchName, driver, 8);
        dos_store(call.lpKkname, name);
        r.ax = 0;
    } else if (call.wFunc == kMsknjMode) {
        r.ax = mode_call(call);
        dos_store(bufp, call);
    } else {
        r.ax = kFailed;
    }
}

Session session_from_environment() {
    auto text = [](const char* name) {
        const char* value = std::getenv(name);
        return std::string(value ? value : "");
    };
    return Session{text("XMODIFIERS"), text("GTK_IM_MODULE"), text("QT_IM_MODULE"),
                   session_bus_address(std::getenv("DBUS_SESSION_BUS_ADDRESS"),
                                       std::getenv("XDG_RUNTIME_DIR"))};
}

}  // namespace

bool host_session_visible(bool standard_input_is_terminal, const char* display,
                          const char* wayland_display) {
    auto set = [](const char* v) { return v && *v; };
    return standard_input_is_terminal && (set(display) || set(wayland_display));
}

// Every way out that runs code gives the input method back: the end of the selection does, and
// so does an exit from anywhere else (a data file that cannot be read, Ctrl-C, a signal from
// outside turned into the Ctrl-C way out).
void give_back_host_input_method() {
    if (!agent.worker.joinable()) return;
    post(Target::at_start);
    stop_worker(false);
}

void host_input_method_reset() {
    stop_worker(true);
    host = Host{};
    std::lock_guard held(agent.lock);
    agent.pending.clear();
    agent.doing.reset();
    agent.searched = agent.stop = agent.active_shown = false;
}

bool offer_host_input_method() {
    if (!host_session_visible(is_terminal(0), std::getenv("DISPLAY"),
                              std::getenv("WAYLAND_DISPLAY")))
        return false;
    return install_host_input_method();
}

bool install_host_input_method() {
    host_input_method_reset();
    Session session = session_from_environment();
    if (frameworks_named(session.xmodifiers.c_str(), session.gtk_im_module.c_str(),
                         session.qt_im_module.c_str())
            .empty())
        return false;
    static bool registered = std::atexit(give_back_host_input_method) == 0;
    (void)registered;
    start_worker(std::move(session));
    std::array<std::uint8_t, 4> entry;
    std::memcpy(entry.data(), &kDriverEntry, entry.size());
    install_handler_at(kDriverEntry, msknj_entry);
    install_char_device("MS$KANJI", kDeviceIsCharacter | kDeviceTakesControlData, entry);
    return true;
}

void host_input_method_settle(int most_ms) {
    std::unique_lock held(agent.lock);
    if (!agent.worker.joinable()) return;
    agent.changed.wait_for(held, std::chrono::milliseconds(most_ms),
                           [] { return agent.searched && !agent.doing && agent.pending.empty(); });
}
