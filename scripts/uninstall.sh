#!/usr/bin/env bash
# Removes what an install put in place, as CMake's install manifest lists it (one path a line,
# the last without a line end), and then the folders of zel's own (share/zel, share/doc/zel ...)
# that this leaves empty.
#
#   scripts/uninstall.sh build-release/install_manifest.txt
set -euo pipefail
manifest=${1:?usage: scripts/uninstall.sh INSTALL_MANIFEST}
if [ ! -f "$manifest" ]; then
  echo "zel: $manifest: no such file (make install writes it; nothing was removed)" >&2
  exit 1
fi
while IFS= read -r file || [ -n "$file" ]; do
  [ -n "$file" ] || continue
  rm -f -- "$file"
  echo "removed $file"
done <"$manifest"
# The deepest folders first, so that share/doc/zel goes after share/doc/zel/examples.
while IFS= read -r file || [ -n "$file" ]; do
  dir=${file%/*}
  while [[ $dir == */zel || $dir == */zel/* ]]; do
    rmdir -- "$dir" 2>/dev/null || break
    dir=${dir%/*}
  done
done < <(sort -r "$manifest")
