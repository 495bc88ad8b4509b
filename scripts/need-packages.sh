#!/usr/bin/env bash
# Installs the Debian packages named that are missing: with apt-get when run as root, otherwise
# it prints the one line to run (through sudo where there is one, else su) and fails.
#
#   scripts/need-packages.sh PACKAGE...
set -euo pipefail
missing=""
for p in "$@"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
install="apt-get update && apt-get install -y --no-install-recommends$missing"
if [ "$(id -u)" = 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  sh -c "$install"
else
  echo "zel needs these packages; install them with:" >&2
  if command -v sudo >/dev/null; then
    echo "  sudo sh -c '$install'" >&2
  else
    echo "  su -c '$install'" >&2
  fi
  exit 1
fi
