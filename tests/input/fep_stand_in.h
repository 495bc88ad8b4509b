// A stand-in for fcitx5-remote and fcitx-remote: records its arguments ("$*", an empty line for
// a query) in "calls" beside it and keeps the input method's state in "state" there.
#pragma once

inline const char* const kControllerStandIn = R"(#!/bin/sh
here=$(dirname "$0")
echo "$*" >> "$here/calls"
case "$1" in
  -o) echo 2 > "$here/state" ;;
  -c) echo 1 > "$here/state" ;;
  "") cat "$here/state" ;;
esac
)";
