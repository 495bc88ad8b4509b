#!/usr/bin/env bash
# Fails when po/zel.pot is not what xgettext makes of the sources now, or when a .po of po/
# leaves one of its texts untranslated.
#
#   scripts/check-catalogue.sh FRESH.pot XGETTEXT [OPTION ...] SOURCE...   (from the source tree)
set -euo pipefail
fresh=$1
shift
"$@" -o "$fresh" 2>/dev/null
msgcmp --use-untranslated po/zel.pot "$fresh"
msgcmp --use-untranslated "$fresh" po/zel.pot
for po in po/*.po; do msgcmp "$po" "$fresh"; done
