// Which of the desktop's input-method frameworks runs, found without starting one: what the
// session's environment names, whether the framework owns its name on the session bus (a
// question that activates nothing), and, with no bus to ask, whether its daemon runs for this
// user. Only a framework found running is ever asked through its controller.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

enum class Framework { fcitx5, fcitx, ibus };

// The frameworks to look for, in order, by what the session says: XMODIFIERS ("@im=ibus",
// "@im=fcitx"), else GTK_IM_MODULE, else QT_IM_MODULE. A session that names another input method
// gets none; one that names none gets all three. Null pointers read as unset.
std::vector<Framework> frameworks_named(const char* xmodifiers, const char* gtk_im_module,
                                        const char* qt_im_module);

// The session bus's address from DBUS_SESSION_BUS_ADDRESS, else the socket "bus" in
// XDG_RUNTIME_DIR; none for an address that would start a bus ("autolaunch:").
std::optional<std::string> session_bus_address(const char* bus_address, const char* runtime_dir);

// Whether the framework runs: its bus name's owner, asked through dbus-send with NameHasOwner
// before `deadline`; with no bus or no answer, a daemon of its name among this user's processes.
bool framework_runs(Framework framework, const std::optional<std::string>& bus_address,
                    std::chrono::steady_clock::time_point deadline);
