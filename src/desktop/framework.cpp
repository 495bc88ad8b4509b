/*
 * Works out which input-method framework is running without calling a framework's own controller.
 * The environment's strings are reduced to a verdict, and the verdict to an ordered list of
 * candidates. Each candidate is then checked by its bus name or, when the bus gives no answer, by
 * a walk through /proc. Nothing is kept between calls, so the caller passes the bus address and
 * the deadline to each check.
 */
#include "desktop/framework.h"

#include <cstdlib>
#include <string_view>

#include "desktop/controller.h"
#include "host/directory.h"
#include "host/file.h"
#include "host/process.h"

namespace {

struct Known {
    Framework framework;
    const char* bus_name;
    const char* daemon;  // its process's name (comm)
};
// Each enumerator of Framework needs a row here: one without it would be looked up as the first
// row, fcitx5.
constexpr Known kKnown[] = {
    {Framework::fcitx5, "org.fcitx.Fcitx5", "fcitx5"},
    {Framework::fcitx, "org.fcitx.Fcitx", "fcitx"},
    {Framework::ibus, "org.freedesktop.IBus", "ibus-daemon"},
};

const Known& known(Framework framework) {
    for (const Known& k : kKnown)
        if (k.framework == framework) return k;
    return kKnown[0];
}

enum class Says { nothing, fcitx, ibus, another };

// Input methods a session may name that are none of ours; anything else ("xim", "simple",
// "wayland") names no framework at all.
Says says(std::string_view name) {
    if (name.empty() || name == "none" || name == "xim" || name == "simple" || name == "wayland")
        return Says::nothing;
    if (name == "ibus") return Says::ibus;
    if (name == "fcitx" || name == "fcitx5") return Says::fcitx;
    return Says::another;
}

// "@im=NAME", possibly among other modifiers ("@im=ibus@locale=ja").
std::string_view xim_name(std::string_view modifiers) {
    std::size_t at = modifiers.find("@im=");
    if (at == std::string_view::npos) return {};
    // In "@locale=ja@im=fcitx" `at` is 10 and the name runs to the end; in "@im=ibus@locale=ja" it
    // is cut at the next '@', leaving "ibus".
    std::string_view name = modifiers.substr(at + 4);
    return name.substr(0, name.find('@'));
}

// What the daemon's process is called: the first line of /proc/PID/comm.
bool daemon_is_running(std::string_view daemon) {
    const std::uint32_t user = user_id();
    bool found = false;
    for_each_entry("/proc", [&](const char* entry) {
        std::string_view pid = entry;
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string_view::npos)
            return false;
        const std::string process = std::string("/proc/") + entry;
        FileStatus owner;
        // Another user's daemon does not count; a process that has ended since it was listed is
        // passed over here or at the open below.
        if (!file_status(process.c_str(), owner) || owner.owner != user) return false;
        const Descriptor comm = open_to_read((process + "/comm").c_str());
        if (!comm.is_open()) return false;
        char name[32];
        const std::ptrdiff_t got = read_some(comm.get(), name, sizeof name);
        // comm ends in a newline, which trimming takes off; the comparison is exact, so "fcitx"
        // does not match a running fcitx5.
        found = got > 0 && trimmed(std::string_view(name, static_cast<std::size_t>(got))) == daemon;
        return found;
    });
    return found;
}

// dbus-send prints the reply's value on a line of its own: "   boolean true".
std::optional<bool> name_has_owner(const std::string& address, const char* bus_name,
                                   HostClock::time_point deadline) {
    const std::string bus = "--bus=" + address;
    const std::string name = std::string("string:") + bus_name;
    std::optional<std::string> answer =
        run_controller("dbus-send",
                       {bus.c_str(), "--print-reply", "--dest=org.freedesktop.DBus",
                        "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", name.c_str()},
                       deadline);
    // No reply stays apart from a reply of false: only the first sends the caller on to the
    // process list.
    if (!answer) return std::nullopt;
    std::optional<bool> owned;
    for_each_line(*answer, [&owned](std::string_view line) {
        line = trimmed(line);
        if (line == "boolean true") owned = true;
        if (line == "boolean false") owned = false;
        return owned.has_value();
    });
    return owned;
}

}  // namespace

std::vector<Framework> frameworks_named(const char* xmodifiers, const char* gtk_im_module,
                                        const char* qt_im_module) {
    Says said = says(xim_name(xmodifiers ? xmodifiers : ""));
    // A module variable counts only while nothing before it named an input method: "@im=none" with
    // GTK_IM_MODULE "ibus" gives ibus, whatever QT_IM_MODULE holds.
    for (const char* module : {gtk_im_module, qt_im_module})
        if (said == Says::nothing) said = says(module ? module : "");
    switch (said) {
        case Says::fcitx:
            return {Framework::fcitx5, Framework::fcitx};
        case Says::ibus:
            return {Framework::ibus};
        case Says::another:
            return {};
        case Says::nothing:
            break;
    }
    return {Framework::fcitx5, Framework::fcitx, Framework::ibus};
}

std::optional<std::string> session_bus_address(const char* bus_address, const char* runtime_dir) {
    if (bus_address && *bus_address) {
        // Looked for anywhere in the text, as an address may list alternatives separated by
        // semicolons; the socket below is not tried then.
        if (std::string_view(bus_address).find("autolaunch:") != std::string_view::npos)
            return std::nullopt;
        return std::string(bus_address);
    }
    if (!runtime_dir || *runtime_dir != '/') return std::nullopt;
    std::string socket = std::string(runtime_dir) + "/bus";
    FileStatus node;
    if (!file_status(socket.c_str(), node) || node.kind != FileKind::socket) return std::nullopt;
    return "unix:path=" + socket;
}

bool framework_runs(Framework framework, const std::optional<std::string>& bus_address,
                    HostClock::time_point deadline) {
    const Known& k = known(framework);
    // A no from the bus is final too: the daemon's process is looked for only without an address
    // or an answer.
    if (bus_address)
        if (std::optional<bool> owned = name_has_owner(*bus_address, k.bus_name, deadline))
            return *owned;
    return daemon_is_running(k.daemon);
}
