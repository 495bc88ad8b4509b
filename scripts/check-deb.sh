#!/usr/bin/env bash
# Unpacks zel's Debian package into a temporary root and runs the packaged zel from there:
# the files the package must hold (the catalogues too), the answers of --version and --help, and
# a choice made on a real terminal (tmux) from the packaged example menu.
#
#   scripts/check-deb.sh zel_VERSION_ARCH.deb
set -euo pipefail
deb=$(realpath "${1:?usage: scripts/check-deb.sh PACKAGE.deb}")
root=$(mktemp -d "${TMPDIR:-/tmp}/zel-deb-XXXXXX")
socket=zel-deb-$$
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$root"' EXIT
fail() { echo "check-deb: $*" >&2; exit 1; }

dpkg-deb -x "$deb" "$root"
for file in usr/bin/zel usr/share/man/man1/zel.1.gz usr/share/man/ja/man1/zel.1.gz \
    usr/share/zel/zel.bash usr/share/zel/zel.zsh usr/share/zel/zel.fish \
    usr/share/zel/menu-utf8.dat usr/share/doc/zel/copyright \
    usr/share/doc/zel/changelog.gz usr/share/doc/zel/examples/menu.dat \
    usr/share/doc/zel/examples/menu-utf8.dat usr/share/locale/ja/LC_MESSAGES/zel.mo; do
    [ -f "$root/$file" ] || fail "$file is missing"
done
# The libraries opened at run time are dependencies as much as the linked ones.
depends=$(dpkg-deb -f "$deb" Depends)
for library in libmigemo1 libpcre2-8-0 libacl1; do
    grep -qw "$library" <<<"$depends" || fail "Depends does not name $library: $depends"
done
gzip -t "$root/usr/share/man/man1/zel.1.gz" "$root/usr/share/man/ja/man1/zel.1.gz"

zel=$root/usr/bin/zel
version=$(dpkg-deb -f "$deb" Version)
[ "$("$zel" --version)" = "zel $version" ] || fail "--version does not say zel $version"
LC_ALL=C "$zel" --help | grep -q '^Usage: zel MENUFILE' || fail "--help shows no usage"
LC_ALL=C "$zel" v | grep -q 'zel FILE.NAME' || fail "v shows no option list"
msgunfmt "$root/usr/share/locale/ja/LC_MESSAGES/zel.mo" | grep -q '使い方: zel' ||
    fail "the Japanese catalogue holds no usage"

# The first entry of the example menu, chosen with Enter; every wait is bounded.
out=$root/out
tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 25 \
    "LANG=C.UTF-8 '$zel' '$root/usr/share/doc/zel/examples/menu.dat' >'$out'; echo \$? >'$out.status'; sleep 60"
for _ in $(seq 100); do
    tmux -L "$socket" capture-pane -p | grep -q ' 1:' && break
    sleep 0.1
done
tmux -L "$socket" send-keys Enter
for _ in $(seq 100); do
    [ -s "$out.status" ] && break
    sleep 0.1
done
[ "$(cat "$out.status" 2>/dev/null)" = 1 ] || fail "the packaged zel did not end with entry 1's status"
grep -q '^0/1  ls -la --color=auto' "$out" || fail "the packaged zel wrote: $(cat "$out")"
echo "check-deb: $(basename "$deb") unpacked and run"
