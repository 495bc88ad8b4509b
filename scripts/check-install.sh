#!/usr/bin/env bash
# Installs a build into a scratch prefix as `make install` does, removes it again as
# `make uninstall` does, and fails when anything is left behind.
#
#   scripts/check-install.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: scripts/check-install.sh BUILD_DIR}
here=$(cd "$(dirname "$0")" && pwd)
prefix=$(mktemp -d "${TMPDIR:-/tmp}/zel-install-XXXXXX")
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
test -x "$prefix/bin/zel"
test -f "$prefix/share/doc/zel/examples/menu-utf8.dat"
test -f "$prefix/share/zel/menu-utf8.dat"
test -f "$prefix/share/zel/zel.fish"
test -f "$prefix/share/locale/ja/LC_MESSAGES/zel.mo"
"$here/uninstall.sh" "$build/install_manifest.txt" >/dev/null
# What stays are the shared folders every package uses (bin, share/man/man1 ...), empty.
left=$(find "$prefix" -mindepth 1 \( -type f -o -type l -o -name zel \) -print)
if [ -n "$left" ]; then
  echo "check-install: left behind after uninstall:" >&2
  echo "$left" >&2
  exit 1
fi
echo "check-install: make uninstall removed everything make install put in $prefix"
