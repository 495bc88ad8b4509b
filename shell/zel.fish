# zel in fish: source this file from ~/.config/fish/config.fish, guarded so that a shell stays
# quiet once the package is removed (/usr/local/share/zel after make install):
#
#   test -f /usr/share/zel/zel.fish; and source /usr/share/zel/zel.fish
#
#   z [option ...]   shows the menu, runs the chosen line in this shell and puts it in the history
#                    after the line typed
#   Alt-z            shows the menu and puts the chosen line on the command line, at the cursor,
#                    to be read and run with Enter
#
# The menu file is $ZEL_MENU, else the one zel opens by itself: $XDG_CONFIG_HOME/zel/menu.dat, or
# ~/.config/zel/menu.dat (`zel --init` starts it). The function is named $ZEL_FUNCTION, else z;
# a z that is there already (a function, an abbreviation's function, a command, as zoxide and
# z.fish make) stays, and the function is zm instead, said once as the file is sourced. Set
# ZEL_KEY before sourcing to bind another key (a bind key sequence, e.g. ZEL_KEY=\cg), or empty
# to bind none; `bind \cg __zel_widget` binds one later. Nothing is run or changed unless an
# entry was chosen: Ctrl-C, Esc, the option list and messages leave all as it was.

# share/ of an installed copy, or the source tree.
set -g __zel_root (builtin realpath (status dirname)/..)

# The default menu as zel finds it: a relative XDG_CONFIG_HOME counts as unset.
function __zel_default_menu
    if string match -q -- '/*' "$XDG_CONFIG_HOME"
        printf '%s' "$XDG_CONFIG_HOME/zel/menu.dat"
    else
        printf '%s' "$HOME/.config/zel/menu.dat"
    end
end

function __zel_menu
    if test -n "$ZEL_MENU"
        printf '%s' "$ZEL_MENU"
    else
        __zel_default_menu
    end
end

# Where the starter menu is (the UTF-8 example, which any editor shows and changes): beside an
# installed copy of this file, or in the source tree.
function __zel_example
    for candidate in $__zel_root/zel/menu-utf8.dat $__zel_root/examples/menu-utf8.dat
        if test -f $candidate
            printf '%s' $candidate
            return
        end
    end
    printf '%s' /usr/share/zel/menu-utf8.dat
end

# Shows the menu. On a choice leaves the chosen line (UTF-8, blanks around it cut) in
# __zel_line and returns 0; otherwise shows on standard error what zel wrote in place of a line
# (the option list, the version; its messages are there already) and returns 130 after Ctrl-C,
# else 1.
function __zel_pick
    set -g __zel_line
    set -l menu (__zel_menu)
    if not test -f "$menu"
        printf 'zel: no menu file at %s (ZEL_MENU, else $XDG_CONFIG_HOME/zel/menu.dat)\n' $menu >&2
        if test "$menu" = (__zel_default_menu)
            printf 'zel: start it from the example with:\n  zel --init\n' >&2
        else
            printf 'zel: start one from the example:\n  mkdir -p %s && cp %s %s\n' \
                (string escape -- (path dirname -- $menu)) \
                (string escape -- (__zel_example)) (string escape -- $menu) >&2
        end
        return 1
    end
    # A relative name starting with "v" or "-" would be taken for an option.
    string match -q -- '/*' $menu; or set menu ./$menu
    set -l out (command zel $menu $argv | string collect -N)
    set -l zel_status $pipestatus[1]
    if not string match -rq -- '^[0-9]+/[0-9]+ ' $out
        test -n "$out"; and printf '%s' $out >&2
        test "$zel_status" -eq 130; and return 130
        return 1
    end
    set out (string replace -r -- '^[^ ]* ' '' (string trim -r -c \n -- $out))
    # Menu files are Shift-JIS (CP932); a line that already is UTF-8 is left as it is.
    if not printf '%s' $out | iconv -f UTF-8 -t UTF-8 >/dev/null 2>&1
        set out (printf '%s' $out | iconv -f CP932 -t UTF-8 | string collect); or return 1
    end
    set -g __zel_line (string trim -- $out)
end

# Puts `line` in the history after `typed`, the line typed. fish 3 has no `history append`: there
# the typed line is taken out and both are written to the history file, in this order, which is
# then merged into this shell's history.
function __zel_history_add --argument-names typed line
    if test (string split -- . $version)[1] -ge 4
        builtin history append -- $line
        return
    end
    set -l name $fish_history
    test (count $name) -eq 0 -o "$name" = default; and set name fish
    test -n "$name"; or return  # private: no history kept
    set -l data $XDG_DATA_HOME
    string match -q -- '/*' "$data"; or set data ~/.local/share
    builtin history delete --exact --case-sensitive -- $typed >/dev/null
    builtin history save
    set -l when (date +%s)
    for command in $typed $line
        set -l escaped (string replace -a -- \\ \\\\ $command | string replace -a -- \n \\n)
        printf '%s\n' "- cmd: $escaped" "  when: $when" >>$data/fish/{$name}_history
    end
    builtin history merge
end

function __zel_widget
    __zel_pick; and commandline -i -- $__zel_line
    commandline -f repaint
end

# The name the function goes by: $ZEL_FUNCTION as the user chose it, else z unless z is taken,
# then zm. A z of this file's own, sourced again, is taken over.
function __zel_function_name
    if test -n "$ZEL_FUNCTION"
        printf '%s' $ZEL_FUNCTION
        return
    end
    for name in z zm
        if not type -q $name; or functions $name | string match -q '*__zel_pick*'
            printf '%s' $name
            return
        end
    end
end

set -g __zel_function (__zel_function_name)
if test -z "$__zel_function"
    printf 'zel: z and zm are taken; set ZEL_FUNCTION to the name the menu should go by\n' >&2
else
    if test -z "$ZEL_FUNCTION"; and test $__zel_function != z; and status is-interactive
        printf 'zel: z is taken (%s): the menu is %s here; ZEL_FUNCTION chooses the name\n' \
            (type -t z) $__zel_function >&2
    end
    # The chosen line runs in this shell: cd and global variables stay. fish has put the typed
    # line in the history already; the chosen one follows it.
    function $__zel_function --description 'Choose a line from the zel menu and run it'
        __zel_pick $argv; or return
        set -g __zel_history_line $__zel_line
        eval $__zel_line
    end
end

# The chosen line goes in the history after the line typed, once that has run.
function __zel_after_command --on-event fish_postexec
    set -q __zel_history_line; or return
    __zel_history_add $argv[1] $__zel_history_line
    set -e __zel_history_line
end

set -q ZEL_KEY; or set -l ZEL_KEY \ez
if status is-interactive; and test -n "$ZEL_KEY"
    bind $ZEL_KEY __zel_widget
    bind -M insert $ZEL_KEY __zel_widget
end
