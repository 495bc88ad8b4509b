#include "desktop/desktop_input_method.h"

#include <algorithm>
#include <array>
#include <charconv>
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

#include "desktop/controller.h"
#include "desktop/framework.h"
#include "desktop/holders.h"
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

// What the environment says about the session, taken on the program's own thread: the
// frameworks it names, its bus, the window the terminal says it is, where the holders' record
// may be kept.
struct Session {
    std::string xmodifiers;
    std::string gtk_im_module;
    std::string qt_im_module;
    std::optional<std::string> bus_address;
    std::optional<std::uint64_t> window;
    std::string runtime_dir;
    std::string temporary_root;
};

// Owned by the worker: the session, the controller found, the state it was found in (for fcitx,
// read in zel's own window, perhaps only later), what zel's last switch left (read back after
// the switch), and for ibus the engines "off" and "on" switch to, each known from the start or
// looked up when first needed; whether the framework has gone, whether the focus was last seen
// on another window, where the record of the zels that hold IBus's engine is kept, and whether
// this zel is one of them.
struct Host {
    Session session;
    const Controller* controller = nullptr;
    State at_start;
    bool found = false;
    std::optional<State> left;
    std::string layout_engine;
    std::string input_engine;
    bool gone = false;
    bool window_elsewhere = false;
    std::optional<std::string> holders_directory;
    bool holding = false;
};
Host host;

// What the program asks for: off, on, or the state the input method was found in.
enum class Target { off, on, at_start };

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
    bool found_active = false;  // the state it was found in, once known
    // The last switch asked for, and whether the focus was on another window when it was last
    // tried: it is tried again when a key comes (the focus is on zel's window then).
    std::optional<Target> last_switch;
    bool window_elsewhere = false;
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

// Whether a controller may be asked now: its framework runs (asking one that does not would
// make the session bus start it), and for fcitx, which keeps a state per window and switches
// the focused one, the focus is on the terminal zel runs in.
enum class Gate { open, not_running, not_our_window };

// A window number as X tools print it, decimal or "0x" and hex digits; none for 0.
std::optional<std::uint64_t> window_number(std::string_view text) {
    int base = 10;
    if (text.starts_with("0x")) {
        base = 16;
        text.remove_prefix(2);
    }
    std::uint64_t number = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number, base);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || number == 0)
        return std::nullopt;
    return number;
}

// The focused window: X's input focus as xdotool reads it, else the window manager's active
// window ("_NET_ACTIVE_WINDOW(WINDOW): window id # 0x1c00022").
std::optional<std::uint64_t> focused_window(HostClock::time_point deadline) {
    if (std::optional<std::string> answer = run_controller("xdotool", {"getwindowfocus"}, deadline))
        return window_number(trimmed(*answer));
    std::optional<std::string> answer =
        run_controller("xprop", {"-root", "_NET_ACTIVE_WINDOW"}, deadline);
    std::size_t mark = answer ? answer->find("# ") : std::string::npos;
    if (mark == std::string::npos) return std::nullopt;
    return window_number(trimmed(std::string_view(*answer).substr(mark + 2)));
}

Gate gate(const Controller& controller, HostClock::time_point deadline) {
    if (host.gone) return Gate::not_running;
    // With no time left to ask, nothing is known: nothing is called, and nothing taken as gone.
    if (HostClock::now() >= deadline) return Gate::not_running;
    if (!framework_runs(controller.framework, host.session.bus_address, deadline)) {
        if (&controller == host.controller) host.gone = true;
        return Gate::not_running;
    }
    if (controller.family == Family::fcitx) {
        std::optional<std::uint64_t> focused =
            host.session.window ? focused_window(deadline) : std::nullopt;
        host.window_elsewhere = focused && focused != host.session.window;
        if (!focused || host.window_elsewhere) return Gate::not_our_window;
    }
    return Gate::open;
}

std::optional<std::string> ask(const Controller& controller,
                               std::initializer_list<const char*> arguments,
                               HostClock::time_point deadline) {
    if (gate(controller, deadline) != Gate::open) return std::nullopt;
    return run_controller(controller.program, arguments, deadline);
}

// `ibus read-config` prints each setting as "  key: value", the value in GLib's text form:
// "preload-engines: ['mozc-jp', 'xkb:jp::jpn']", or "@as []" for none. The first layout and
// the first input method there fill whichever of the two engines is still unknown.
void take_preloaded_engines() {
    std::optional<std::string> answer = ask(*host.controller, {"read-config"}, answer_deadline());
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
    std::optional<std::string> answer = ask(*host.controller, {"list-engine"}, answer_deadline());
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

State engine_state(std::string_view engine) {
    return State{!is_layout_engine(engine), std::string(engine)};
}

// The state in the controller's answer to its query.
std::optional<State> state_answered(const Controller& controller,
                                    const std::optional<std::string>& answer) {
    if (!answer) return std::nullopt;
    std::string_view said = trimmed(*answer);
    if (controller.family == Family::ibus) {
        if (!is_engine_name(said)) return std::nullopt;
        return engine_state(said);
    }
    if (said.size() != 1 || said[0] < '0' || said[0] > '2') return std::nullopt;
    return State{static_cast<FcitxState>(said[0] - '0') == FcitxState::active, {}};
}

// The state as the controller reports it now; asked at once where the gate has just been passed.
std::optional<State> read_state(const Controller& controller, HostClock::time_point deadline,
                                bool gate_passed = false) {
    const bool ibus = controller.family == Family::ibus;
    std::optional<std::string> answer;
    if (gate_passed)
        answer = ibus ? run_controller(kIbus, {"engine"}, deadline)
                      : run_controller(controller.program, {}, deadline);
    else
        answer = ibus ? ask(controller, {"engine"}, deadline) : ask(controller, {}, deadline);
    return state_answered(controller, answer);
}

// Switches, then records what the input method reports afterwards: its exit status says
// nothing (`ibus engine` fails after switching to an engine whose layout is "default").
void switch_to(const State& wanted) {
    const Controller& controller = *host.controller;
    if (controller.family == Family::fcitx) {
        ask(controller, {wanted.active ? "-o" : "-c"}, answer_deadline());
    } else if (!wanted.engine.empty()) {
        ask(controller, {"engine", wanted.engine.c_str()}, answer_deadline());
    } else {
        return;
    }
    if (std::optional<State> now = read_state(controller, answer_deadline())) host.left = *now;
}

// On or off, when the input method is readable and not so already; an unreadable one is left
// alone, so that nothing is switched on a guess. The first state read in zel's own window is the
// one it was found in.
void switch_active(bool active) {
    std::optional<State> now = read_state(*host.controller, answer_deadline());
    if (!now) return;
    if (!host.found) {
        host.at_start = *now;
        host.found = true;
    }
    if (now->active == active) return;
    State wanted{active, {}};
    if (host.controller->family == Family::ibus) wanted.engine = engine_for(active);
    switch_to(wanted);
}

// Long enough for another zel's give-back under the lock: a read, a switch and a read back,
// each after the check that the framework runs, each within its bound.
constexpr int kHoldersWaitMs = 6 * kControllerAnswerMs;

// The record of the zels holding IBus's engine, locked.
std::optional<HoldersRecord> holders_record() {
    if (!host.holders_directory) return std::nullopt;
    return HoldersRecord::open(*host.holders_directory, holders_file_name(host.session.bus_address),
                               kHoldersWaitMs);
}

// Back to the state it was found in, only when a switch of zel's is what it still shows: an
// input method zel never changed, or that the user has changed since, is left as it is.
void give_back_own() {
    if (!host.left || *host.left == host.at_start) return;
    std::optional<State> now = read_state(*host.controller, answer_deadline());
    if (now && *now == *host.left) switch_to(host.at_start);
}

// One engine for the whole session: while another zel's menu is up it stays off (a switch on of
// this zel's own, in the field editor, is taken back); the last zel out gives back what the first
// one found, when what the last switch of any of them left is still what it shows. All under the
// record's lock, so that a zel starting meanwhile finds the engine as given back.
void give_back_shared() {
    host.holding = false;
    std::optional<HoldersRecord> record = holders_record();
    if (!record) return give_back_own();
    Holders& holders = record->holders();
    std::optional<Holder> self = HoldersRecord::self();
    // A record that lost this zel (removed with its directory's files) tells nothing.
    if (!self || std::erase(holders.holders, *self) == 0) return give_back_own();
    if (holders.holders.empty()) {
        std::optional<State> now = read_state(*host.controller, answer_deadline());
        const bool left_shown = now && !holders.left.empty() && now->engine == holders.left;
        if (left_shown && holders.left != holders.found) switch_to(engine_state(holders.found));
        // Given back, or changed by the user since: the engine is the user's again. Unread, it
        // may still show the switch, which the next zel in then does not take for the user's.
        if (now && (!left_shown || (host.left && host.left->engine == holders.found)))
            holders.left.clear();
    } else if (host.left && host.left->active) {
        std::optional<State> now = read_state(*host.controller, answer_deadline());
        if (now && *now == *host.left) switch_to(State{false, engine_for(false)});
        if (host.left) holders.left = host.left->engine;
    }
    record->save();
    host.left.reset();  // given back: nothing of this zel's is left to give
}

void give_back() {
    if (host.holding) return give_back_shared();
    give_back_own();
}

// This zel joins the record of those holding IBus's engine, the engine read under the record's
// lock (at once, where the gate has just been passed). The first holder's reading is the state
// found; a later one takes that. Without a record, the state read.
std::optional<State> join_holders(const Controller& ibus, HostClock::time_point deadline,
                                  bool gate_passed) {
    std::optional<HoldersRecord> record = holders_record();
    std::optional<Holder> self = HoldersRecord::self();
    std::optional<State> now = read_state(ibus, deadline, gate_passed);
    if (!record || !self || !now) return now;
    Holders& holders = record->holders();
    if (holders.holders.empty() || !is_engine_name(holders.found)) {
        // An engine still on what a zel's switch left (a give-back that did not take, a zel
        // killed before it gave back) was never the user's: the state found before stays.
        const bool left_by_zel =
            is_engine_name(holders.found) && !holders.left.empty() && now->engine == holders.left;
        if (!left_by_zel) {
            holders.found = now->engine;
            holders.left.clear();
        }
    }
    holders.holders.push_back(*self);
    if (!record->save()) return now;
    host.holding = true;
    engine_slot(now->engine) = now->engine;
    return engine_state(holders.found);
}

// What a switch of this zel's left, for the others of the record.
void note_left() {
    if (!host.holding || !host.left) return;
    if (std::optional<HoldersRecord> record = holders_record()) {
        record->holders().left = host.left->engine;
        record->save();
    }
}

// The first controller of a framework that runs and that answers within kControllerAnswerMs in
// all; for fcitx, whose state is the focused window's, one whose framework runs while another
// window has the focus (its state is read once zel's own has it). No controller of a framework
// that is not running is ever called: fcitx5-remote alone makes the session bus start fcitx5,
// which takes over from a running IBus.
void search() {
    HostClock::time_point deadline = answer_deadline();
    const Session& session = host.session;
    std::vector<Framework> named = frameworks_named(
        session.xmodifiers.c_str(), session.gtk_im_module.c_str(), session.qt_im_module.c_str());
    for (const Controller& controller : kControllers) {
        if (std::find(named.begin(), named.end(), controller.framework) == named.end()) continue;
        Gate open = gate(controller, deadline);
        if (open == Gate::not_running) continue;
        if (open == Gate::not_our_window) {
            host.controller = &controller;
            return;
        }
        if (controller.family == Family::ibus)
            host.holders_directory = ::holders_directory(host.session.runtime_dir.c_str(),
                                                         host.session.temporary_root.c_str());
        std::optional<State> state = host.holders_directory
                                         ? join_holders(controller, deadline, true)
                                         : read_state(controller, deadline, true);
        if (state) {
            host.controller = &controller;
            host.at_start = *state;
            host.found = true;
            if (!state->engine.empty() && engine_slot(state->engine).empty())
                engine_slot(state->engine) = state->engine;
            return;
        }
    }
}

void apply(Target target) {
    if (!host.controller) return;
    if (target == Target::at_start) {
        give_back();
    } else {
        // A zel that gave back and shows a menu again (a chained file) holds the engine again.
        if (host.holders_directory && !host.holding)
            if (std::optional<State> found =
                    join_holders(*host.controller, answer_deadline(), false))
                host.at_start = *found;
        std::optional<State> before = host.left;
        switch_active(target == Target::on);
        if (host.left != before) note_left();
    }
}

bool active_now() {
    return host.left.value_or(host.at_start).active;
}

// What the program's thread may read of what the worker found and left; under the agent's lock.
void publish() {
    agent.active_shown = host.controller && active_now();
    agent.found_active = host.controller && host.at_start.active;
    agent.window_elsewhere = host.window_elsewhere;
    agent.changed.notify_all();
}

void work(Session session) {
    host.session = std::move(session);
    search();
    std::unique_lock held(agent.lock);
    agent.searched = true;
    publish();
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
        publish();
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
    agent.last_switch = target == Target::at_start ? std::nullopt : std::optional(target);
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
        active = agent.found_active;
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
    return Session{text("XMODIFIERS"),
                   text("GTK_IM_MODULE"),
                   text("QT_IM_MODULE"),
                   session_bus_address(std::getenv("DBUS_SESSION_BUS_ADDRESS"),
                                       std::getenv("XDG_RUNTIME_DIR")),
                   window_number(text("WINDOWID")),
                   text("XDG_RUNTIME_DIR"),
                   text("TMPDIR")};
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
    agent.searched = agent.stop = agent.active_shown = agent.found_active = false;
    agent.window_elsewhere = false;
    agent.last_switch.reset();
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
    if (agent.searched && !agent.doing && agent.pending.empty() && agent.window_elsewhere &&
        agent.last_switch) {
        agent.window_elsewhere = false;
        agent.pending.push_back(*agent.last_switch);
        agent.changed.notify_all();
    }
    agent.changed.wait_for(held, std::chrono::milliseconds(most_ms),
                           [] { return agent.searched && !agent.doing && agent.pending.empty(); });
}
