# zel in bash: source this file from ~/.bashrc, guarded so that a shell stays quiet once the package
# is removed (/usr/local/share/zel after make install):
#
#   if [ -f /usr/share/zel/zel.bash ]; then . /usr/share/zel/zel.bash; fi
#
#   z [option ...]   shows the menu, runs the chosen line in this shell and puts it in the history
#   Alt-z            shows the menu and puts the chosen line on the command line, at the cursor,
#                    to be read and run with Enter
#
# The menu file is $ZEL_MENU, else ${XDG_CONFIG_HOME:-$HOME/.config}/zel/menu.dat. Set ZEL_KEY
# before sourcing to bind another key (a readline key sequence, e.g. ZEL_KEY='\C-g'), or empty
# to bind none; `bind -x '"\C-g": __zel_widget'` binds one later. Nothing is run or changed
# unless an entry was chosen: Ctrl-C, Esc, the option list and messages leave all as it was.

# share/ of an installed copy, or the source tree.
__zel_root=$(cd -- "$(dirname -- "${BASH_SOURCE[0]}")/.." && pwd)

__zel_menu() {
    printf '%s' "${ZEL_MENU:-${XDG_CONFIG_HOME:-$HOME/.config}/zel/menu.dat}"
}

# Where the starter menu is (the UTF-8 example, which any editor shows and changes): beside an
# installed copy of this file, or in the source tree.
__zel_example() {
    local candidate
    for candidate in "$__zel_root/doc/zel/examples/menu-utf8.dat" "$__zel_root/examples/menu-utf8.dat"; do
        if [ -f "$candidate" ]; then
            printf '%s' "$candidate"
            return
        fi
    done
    printf '%s' /usr/share/doc/zel/examples/menu-utf8.dat
}

# Shows the menu. On a choice writes the chosen line (UTF-8, blanks around it cut) and returns
# 0; otherwise shows on standard error what zel wrote in place of a line (the option list, the
# version; its messages are there already) and returns 130 after Ctrl-C, else 1.
__zel_choose() {
    local menu out status=0
    menu=$(__zel_menu)
    if [ ! -f "$menu" ]; then
        printf 'zel: no menu file at %s (ZEL_MENU, else $XDG_CONFIG_HOME/zel/menu.dat)\n' "$menu" >&2
        printf 'zel: start one from the example:\n  mkdir -p %q && cp %q %q\n' \
            "$(dirname -- "$menu")" "$(__zel_example)" "$menu" >&2
        return 1
    fi
    # A relative name starting with "v" or "-" would be taken for an option.
    case $menu in /*) ;; *) menu=./$menu ;; esac
    out=$(command zel "$menu" "$@") || status=$?
    case $out in
        [0-9]*/[0-9]*' '*) ;;  # a choice: "list/entry line"
        *)
            [ -n "$out" ] && printf '%s\n' "$out" >&2
            [ "$status" -eq 130 ] && return 130
            return 1
            ;;
    esac
    out=${out#* }
    # Menu files are Shift-JIS (CP932); a line that already is UTF-8 is left as it is.
    if ! printf '%s' "$out" | iconv -f UTF-8 -t UTF-8 >/dev/null 2>&1; then
        out=$(printf '%s' "$out" | iconv -f CP932 -t UTF-8) || return 1
    fi
    out=${out#"${out%%[![:space:]]*}"}
    out=${out%"${out##*[![:space:]]}"}
    printf '%s' "$out"
}

# __zel_choose with Ctrl-C caught, the line left in __zel_line: a Ctrl-C that reached bash as
# a signal would drop the line being edited or stop the commands after z.
__zel_pick() {
    local saved_trap status=0
    saved_trap=$(trap -p INT)
    trap : INT
    __zel_line=$(__zel_choose "$@") || status=$?
    if [ -n "$saved_trap" ]; then eval "$saved_trap"; else trap - INT; fi
    return "$status"
}

# The chosen line runs in the function's caller's shell: cd, variables and the like stay.
z() {
    __zel_pick "$@" || return
    history -s -- "$__zel_line"
    eval -- "$__zel_line"
}

__zel_widget() {
    __zel_pick || return 0
    READLINE_LINE=${READLINE_LINE:0:READLINE_POINT}$__zel_line${READLINE_LINE:READLINE_POINT}
    READLINE_POINT=$((READLINE_POINT + ${#__zel_line}))
}

__zel_key=${ZEL_KEY-'\ez'}
if [[ $- == *i* && -n $__zel_key ]]; then
    bind -m emacs -x "\"$__zel_key\": __zel_widget"
    bind -m vi-insert -x "\"$__zel_key\": __zel_widget"
fi
unset __zel_key
