# zel in zsh: source this file from ~/.zshrc, guarded so that a shell stays quiet once the package
# is removed (/usr/local/share/zel after make install):
#
#   if [ -f /usr/share/zel/zel.zsh ]; then . /usr/share/zel/zel.zsh; fi
#
#   z [option ...]   shows the menu, runs the chosen line in this shell and puts it in the history
#   Alt-z            shows the menu and puts the chosen line on the command line, at the cursor,
#                    to be read and run with Enter
#
# The menu file is $ZEL_MENU, else the one zel opens by itself: $XDG_CONFIG_HOME/zel/menu.dat, or
# ~/.config/zel/menu.dat (`zel --init` starts it). The function is named $ZEL_FUNCTION, else z;
# a z that is there already (a function, an alias, a command, as z.sh and zoxide make) stays,
# and the function is zm instead, said once as the file is sourced. Set ZEL_KEY before sourcing
# to bind another key (a bindkey sequence, e.g. ZEL_KEY='^G'), or empty to bind none;
# `bindkey '^G' zel-widget` binds one later. Nothing is run or changed unless an entry was
# chosen: Ctrl-C, Esc, the option list and messages leave all as it was.

# share/ of an installed copy, or the source tree.
typeset -g __zel_root=${${(%):-%x}:A:h:h}

# The default menu as zel finds it: a relative XDG_CONFIG_HOME counts as unset.
__zel_default_menu() {
    if [[ $XDG_CONFIG_HOME == /* ]]; then
        print -rn -- "$XDG_CONFIG_HOME/zel/menu.dat"
    else
        print -rn -- "$HOME/.config/zel/menu.dat"
    fi
}

__zel_menu() {
    print -rn -- "${ZEL_MENU:-$(__zel_default_menu)}"
}

# Where the starter menu is (the UTF-8 example, which any editor shows and changes): beside an
# installed copy of this file, or in the source tree.
__zel_example() {
    local candidate
    for candidate in $__zel_root/zel/menu-utf8.dat $__zel_root/examples/menu-utf8.dat; do
        if [[ -f $candidate ]]; then
            print -rn -- $candidate
            return
        fi
    done
    print -rn -- /usr/share/zel/menu-utf8.dat
}

# Shows the menu. On a choice writes the chosen line (UTF-8, blanks around it cut) and returns
# 0; otherwise shows on standard error what zel wrote in place of a line (the option list, the
# version; its messages are there already) and returns 130 after Ctrl-C, else 1.
__zel_choose() {
    emulate -L zsh
    setopt extended_glob
    local menu out status_=0
    menu=$(__zel_menu)
    if [[ ! -f $menu ]]; then
        print -ru2 -- "zel: no menu file at $menu (ZEL_MENU, else \$XDG_CONFIG_HOME/zel/menu.dat)"
        if [[ $menu == "$(__zel_default_menu)" ]]; then
            print -ru2 -- "zel: start it from the example with:"
            print -ru2 -- "  zel --init"
        else
            print -ru2 -- "zel: start one from the example:"
            print -ru2 -- "  mkdir -p ${(q)menu:h} && cp ${(q)$(__zel_example)} ${(q)menu}"
        fi
        return 1
    fi
    # A relative name starting with "v" or "-" would be taken for an option.
    [[ $menu == /* ]] || menu=./$menu
    out=$(command zel "$menu" "$@") || status_=$?
    if [[ $out != [0-9]##/[0-9]##' '* ]]; then
        [[ -n $out ]] && print -ru2 -- "$out"
        (( status_ == 130 )) && return 130
        return 1
    fi
    out=${out#* }
    # Menu files are Shift-JIS (CP932); a line that already is UTF-8 is left as it is.
    if ! print -rn -- "$out" | iconv -f UTF-8 -t UTF-8 >/dev/null 2>&1; then
        out=$(print -rn -- "$out" | iconv -f CP932 -t UTF-8) || return 1
    fi
    out=${${out##[[:space:]]##}%%[[:space:]]##}
    print -rn -- "$out"
}

# __zel_choose with Ctrl-C caught, the line left in __zel_line: a Ctrl-C that reached zsh as
# a signal would drop the line being edited or stop the commands after z.
__zel_pick() {
    setopt local_options local_traps
    trap : INT
    typeset -g __zel_line
    __zel_line=$(__zel_choose "$@")
}

# The name the function goes by: $ZEL_FUNCTION as the user chose it, else z unless z is taken,
# then zm. A z of this file's own, sourced again, is taken over.
() {
    typeset -g __zel_function=$ZEL_FUNCTION
    local name
    if [[ -z $__zel_function ]]; then
        for name in z zm; do
            if ! whence -w -- $name >/dev/null || [[ $functions[$name] == *__zel_pick* ]]; then
                __zel_function=$name
                break
            fi
        done
    fi
    if [[ -z $__zel_function ]]; then
        print -ru2 -- "zel: z and zm are taken; set ZEL_FUNCTION to the name the menu should go by"
        return
    fi
    if [[ -z $ZEL_FUNCTION && $__zel_function != z && -o interactive ]]; then
        print -ru2 -- "zel: z is taken (${$(whence -w -- z)#*: }): the menu is $__zel_function" \
            "here; ZEL_FUNCTION chooses the name"
    fi
    # The chosen line runs in the function's caller's shell: cd, variables and the like stay.
    functions[$__zel_function]='
        __zel_pick "$@" || return
        print -rs -- "$__zel_line"
        eval -- "$__zel_line"'
}

zel-widget() {
    __zel_pick && LBUFFER+=$__zel_line
    zle reset-prompt
}
zle -N zel-widget

() {
    local key=${ZEL_KEY-'\ez'}
    if [[ -o interactive && -n $key ]]; then
        bindkey -M emacs "$key" zel-widget
        bindkey -M viins "$key" zel-widget
        bindkey -M vicmd "$key" zel-widget
    fi
}
