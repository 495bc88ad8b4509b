// Stand-ins for the desktop's input-method controllers. Each records its arguments ("$*", an
// empty line for a query) in "calls" beside it.
#pragma once

// fcitx5-remote and fcitx-remote: the input method's state is kept in "state".
inline const char* const kControllerStandIn = R"(#!/bin/sh
here=$(dirname "$0")
echo "$*" >> "$here/calls"
case "$1" in
  -o) echo 2 > "$here/state" ;;
  -c) echo 1 > "$here/state" ;;
  "") cat "$here/state" ;;
esac
)";

// ibus: the engine in use is kept in "engine"; `read-config` and `list-engine` print "config"
// and "engines" and fail where those are missing.
inline const char* const kIbusStandIn = R"(#!/bin/sh
here=$(dirname "$0")
echo "$*" >> "$here/calls"
case "$1" in
  engine) if [ -n "$2" ]; then echo "$2" > "$here/engine"; else cat "$here/engine"; fi ;;
  read-config) cat "$here/config" ;;
  list-engine) cat "$here/engines" ;;
  *) exit 1 ;;
esac
)";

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
