#!/usr/bin/env bash
# Generates the locales named (ja_JP.UTF-8 ...) that are missing, for the tests of the messages
# in a Japanese locale: with localedef when run as root, otherwise it prints the exact lines to
# run and fails.
#
#   scripts/need-locales.sh LOCALE...
set -euo pipefail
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
else
  echo "zel's tests need these locales; generate them with:" >&2
  for name in "${missing[@]}"; do echo "  sudo localedef -i ${name%%.*} -f ${name#*.} $name" >&2; done
  exit 1
fi
