#!/usr/bin/env bash
# Installs the Debian packages named that are missing: with apt-get when run as root, otherwise
# it prints the exact apt-get line and fails.
#
#   scripts/need-packages.sh PACKAGE...
set -euo pipefail
missing=""
for p in "$@"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" = 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends $missing
else
  echo "zel needs these packages; install them with:" >&2
  echo "  sudo apt-get install -y$missing" >&2
  exit 1
fi
