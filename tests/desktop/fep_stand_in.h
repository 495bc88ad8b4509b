// Stand-ins for the desktop's input-method controllers, the session bus's client and the X
// tools that tell the focused window. Each
// controller records its arguments ("$*", an empty line for a query) in "calls" beside it; one
// called while its framework owns no name on the bus ("owners", one name a line) records in
// "activations" that the bus would have started that framework, as the real ones make it do.
#pragma once

#include <string>

// Each runs as one shell and nothing else (shell built-ins only), so that a loaded machine
// slows a call as little as it can: the bound of a call counts every process it starts.
inline const std::string kStandInHelpers = R"sh(#!/bin/sh
here=${0%/*}
owned() { [ -e "$here/owners" ] || return 1
  while IFS= read -r owner; do [ "$owner" = "$1" ] && return 0; done < "$here/owners"
  return 1; }
show() { [ -e "$1" ] || return 1
  while IFS= read -r line || [ -n "$line" ]; do printf '%s\n' "$line"; done < "$1"; }
)sh";

// dbus-send: answers NameHasOwner from "owners"; any other message is recorded in "activations"
// and fails.
inline const std::string kBusStandIn = kStandInHelpers + R"sh(
case "$*" in
  *" org.freedesktop.DBus.NameHasOwner string:"*) ;;
  *) echo "dbus-send $*" >> "$here/activations"; exit 1 ;;
esac
name=${*##*string:}
echo "$name" >> "$here/bus-calls"
echo "method return time=1.0 sender=org.freedesktop.DBus -> destination=:1.9 serial=3"
if owned "$name"; then echo "   boolean true"; else echo "   boolean false"; fi
)sh";

// fcitx5-remote and fcitx-remote: a state per window, of the one "focus" names: "state" for
// zel's own (4242, or when nothing is focused), "state-N" for window N.
inline const std::string kControllerStandIn = kStandInHelpers + R"sh(
echo "$*" >> "$here/calls"
name=org.fcitx.Fcitx5
[ "${0##*/}" = fcitx-remote ] && name=org.fcitx.Fcitx
owned "$name" || echo "$name" >> "$here/activations"
state="$here/state"
if [ -e "$here/focus" ]; then
  IFS= read -r window < "$here/focus"
  [ "$window" = 4242 ] || state="$here/state-$window"
fi
case "$1" in
  -o) echo 2 > "$state" ;;
  -c) echo 1 > "$state" ;;
  "") show "$state" ;;
esac
)sh";

// ibus: the engine in use is kept in "engine"; `read-config` and `list-engine` print "config"
// and "engines" and fail where those are missing. Switching fails after it switched when "lie"
// exists, and switches nothing when "refuse" does; every call first waits for "go" to exist
// when "hold" does (until it is killed at the bound).
inline const std::string kIbusStandIn = kStandInHelpers + R"sh(
echo "$*" >> "$here/calls"
owned org.freedesktop.IBus || echo org.freedesktop.IBus >> "$here/activations"
if [ -e "$here/hold" ]; then while [ ! -e "$here/go" ]; do sleep 0.01; done; fi
case "$1" in
  engine) if [ -z "$2" ]; then show "$here/engine"; exit; fi
          [ -e "$here/refuse" ] && exit 1
          echo "$2" > "$here/engine"
          [ -e "$here/lie" ] && exit 1 ;;
  read-config) show "$here/config" ;;
  list-engine) show "$here/engines" ;;
  *) exit 1 ;;
esac
)sh";

// xdotool: `getwindowfocus` prints the focused window's number from "focus" and fails where that
// is missing. xprop: the window manager's active window from "active", as 0x and hex digits.
inline const std::string kFocusStandIn = kStandInHelpers + R"sh(
[ "$*" = getwindowfocus ] && show "$here/focus"
)sh";
inline const std::string kActiveWindowStandIn = kStandInHelpers + R"sh(
[ "$*" = "-root _NET_ACTIVE_WINDOW" ] && [ -e "$here/active" ] || exit 1
IFS= read -r window < "$here/active"
echo "_NET_ACTIVE_WINDOW(WINDOW): window id # $window"
)sh";

// What ibus prints, in its own layout.
inline const char* const kIbusConfig =
    "SCHEMA: org.freedesktop.ibus.general\n"
    "  preload-engines: ['mozc-jp', 'xkb:jp::jpn']\n"
    "  engines-order: ['xkb:jp::jpn', 'mozc-jp']\n"
    "SCHEMA: org.freedesktop.ibus.general.hotkey\n"
    "  triggers: ['<Super>space']\n";
inline const char* const kIbusEngines =
    "language: English\n"
    "  xkb:us:dvorak:eng - English (Dvorak)\n"
    "  xkb:us::eng - English (US)\n"
    "language: Japanese\n"
    "  anthy - Anthy\n"
    "  mozc-jp - Mozc\n"
    "  xkb:jp::jpn - Japanese\n";

// The framework a controller stand-in belongs to, by its bus name.
inline const char* bus_name_of(const std::string& controller) {
    if (controller == "fcitx5-remote") return "org.fcitx.Fcitx5";
    if (controller == "fcitx-remote") return "org.fcitx.Fcitx";
    return "org.freedesktop.IBus";
}
