#!/usr/bin/env bash
# Makes the locales named (ja_JP.UTF-8 ...) for the tests of the messages when the system lacks
# any of them: as root into the system's locales, otherwise all of them into DIR, which the tests
# then read through LOCPATH (glibc looks nowhere else once it is set). No root, no second stop.
#
#   scripts/need-locales.sh DIR LOCALE...
set -euo pipefail
dir=${1:?usage: scripts/need-locales.sh DIR LOCALE...}
shift
missing=()
for name in "$@"; do
  # locale -a lists "ja_JP.utf8" for ja_JP.UTF-8: the charset is compared without case and "-".
  want=$(printf '%s' "$name" | tr -d '-' | tr '[:upper:]' '[:lower:]')
  locale -a 2>/dev/null | tr -d '-' | tr '[:upper:]' '[:lower:]' | grep -qx "$want" ||
    missing+=("$name")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" = 0 ]; then
  for name in "${missing[@]}"; do localedef -i "${name%%.*}" -f "${name#*.}" "$name"; done
  exit 0
fi
mkdir -p "$dir"
for name in "$@"; do
  [ -f "$dir/$name/LC_CTYPE" ] && continue
  # A warning (the charset's unmapped points) still makes a usable locale: the status is 1 then.
  # An error can leave a folder without its tables, which would not be a locale.
  status=0
  errors=$(localedef -i "${name%%.*}" -f "${name#*.}" "$dir/$name" 2>&1) || status=$?
  if [ "$status" -gt 1 ] || [ ! -f "$dir/$name/LC_CTYPE" ]; then
    rm -rf "${dir:?}/$name"
    echo "need-locales: could not make $name in $dir:" >&2
    printf '%s\n' "$errors" >&2
    exit 1
  fi
done
echo "need-locales: made ${*} in $dir for the tests (LOCPATH)"
