# zel in bash: source this file from ~/.bashrc, guarded so that a shell stays quiet once the package
# is removed (/usr/local/share/zel after make install):
#
#   if [ -f /usr/share/zel/zel.bash ]; then . /usr/share/zel/zel.bash; fi
#
#   z [option ...]   shows the menu, runs the chosen line in this shell and puts it in the history
#                    after the line typed
#   Alt-z            shows the menu and puts the chosen line on the command line, at the cursor,
#                    to be read and run with Enter
#
# The menu file is $ZEL_MENU, else the one zel opens by itself: $XDG_CONFIG_HOME/zel/menu.dat, or
# ~/.config/zel/menu.dat (`zel --init` starts it). The function is named $ZEL_FUNCTION, else z;
# a z that is there already (a function, an alias, a command, as z.sh and zoxide make) stays,
# and the function is zm instead, said once as the file is sourced. Set ZEL_KEY before sourcing
# to bind another key (a readline key sequence, e.g. ZEL_KEY='\C-g'), or empty to bind none;
# `bind -x '"\C-g": __zel_widget'` binds one later. Nothing is run or changed unless an entry
# was chosen: Ctrl-C, Esc, the option list and messages leave all as it was.

# share/ of an installed copy, or the source tree.
__zel_root=$(cd -- "$(dirname -- "${BASH_SOURCE[0]}")/.." && pwd)

# The default menu as zel finds it: a relative XDG_CONFIG_HOME counts as unset.
__zel_default_menu() {
    case $XDG_CONFIG_HOME in
        /*) printf '%s' "$XDG_CONFIG_HOME/zel/menu.dat" ;;
        *) printf '%s' "$HOME/.config/zel/menu.dat" ;;
    esac
}

__zel_menu() {
    printf '%s' "${ZEL_MENU:-$(__zel_default_menu)}"
}

# Where the starter menu is (the UTF-8 example, which any editor shows and changes): beside an
# installed copy of this file, or in the source tree.
__zel_example() {
    local candidate
    for candidate in "$__zel_root/zel/menu-utf8.dat" "$__zel_root/examples/menu-utf8.dat"; do
        if [ -f "$candidate" ]; then
            printf '%s' "$candidate"
            return
        fi
    done
    printf '%s' /usr/share/zel/menu-utf8.dat
}

# Shows the menu. On a choice writes the chosen line (UTF-8, blanks around it cut) and returns
# 0; otherwise shows on standard error what zel wrote in place of a line (the option list, the
# version; its messages are there already) and returns 130 after Ctrl-C, else 1.
__zel_choose() {
    local menu out status=0
    menu=$(__zel_menu)
    if [ ! -f "$menu" ]; then
        printf 'zel: no menu file at %s (ZEL_MENU, else $XDG_CONFIG_HOME/zel/menu.dat)\n' "$menu" >&2
        if [ "$menu" = "$(__zel_default_menu)" ]; then
            printf 'zel: start it from the example with:\n  zel --init\n' >&2
        else
            printf 'zel: start one from the example:\n  mkdir -p %q && cp %q %q\n' \
                "$(dirname -- "$menu")" "$(__zel_example)" "$menu" >&2
        fi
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

# The line typed stays in the history and the chosen one follows it: `history -s` takes the
# typed line out first, so it is put back (only when it is there: history may be off, or
# HISTCONTROL may have left it out).
__zel_history() {
    local last
    last=$(HISTTIMEFORMAT='' builtin history 1)
    if [[ $last =~ ^\ *[0-9]+\*?\ \ (.*)$ && ${BASH_REMATCH[1]} == *"$__zel_function"* ]]; then
        builtin history -s -- "${BASH_REMATCH[1]}"
    fi
    builtin history -s -- "$1"
}

# The name the function goes by: $ZEL_FUNCTION as the user chose it, else z unless z is taken,
# then zm. A z of this file's own, sourced again, is taken over.
__zel_function_name() {
    local name
    [ -n "$ZEL_FUNCTION" ] && { printf '%s' "$ZEL_FUNCTION"; return; }
    for name in z zm; do
        if ! type -t "$name" >/dev/null || [[ $(declare -f "$name") == *__zel_pick* ]]; then
            printf '%s' "$name"
            return
        fi
    done
}

__zel_function=$(__zel_function_name)
if [ -z "$__zel_function" ]; then
    printf 'zel: z and zm are taken; set ZEL_FUNCTION to the name the menu should go by\n' >&2
elif [[ ! $__zel_function =~ ^[A-Za-z_][A-Za-z0-9_-]*$ ]]; then
    # The name goes into the definition as code: only a plain name is taken.
    printf 'zel: ZEL_FUNCTION=%q is no function name; no function defined\n' "$__zel_function" >&2
else
    if [ -z "$ZEL_FUNCTION" ] && [ "$__zel_function" != z ] && [[ $- == *i* ]]; then
        printf 'zel: z is taken (%s): the menu is %s here; ZEL_FUNCTION chooses the name\n' \
            "$(type -t z)" "$__zel_function" >&2
    fi
    # The chosen line runs in the function's caller's shell: cd, variables and the like stay.
    eval "$__zel_function() {
        __zel_pick \"\$@\" || return
        __zel_history \"\$__zel_line\"
        eval -- \"\$__zel_line\"
    }"
fi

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
