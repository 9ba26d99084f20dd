# Bash completion for tavrin: the long options and their values, file
# names, and the path glued to the c option (/cPATH, -cPATH, /CPATH, -CPATH)
# or given to --config (--config=PATH, --config PATH).
# Installed as share/bash-completion/completions/tavrin, where
# bash-completion finds it when the command is first completed; it needs
# nothing of bash-completion, so it may also be sourced by itself.

# Sets COMPREPLY to the file names that begin with $2, each after the
# prefix $1 and quoted for the command line. A directory gets a '/' after
# it, so that its files come next; a single file, a blank.
_tavrin_files()
{
    local prefix=$1 name
    local IFS=$'\n'
    COMPREPLY=()
    for name in $(compgen -f -- "$2"); do
        [[ -d $name ]] && name+=/
        COMPREPLY+=("$prefix$(printf '%q' "$name")")
    done
    compopt -o nospace 2>/dev/null
    [[ ${#COMPREPLY[@]} == 1 && ${COMPREPLY[0]} != */ ]] && COMPREPLY[0]+=' '
}

_tavrin()
{
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=
    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
    COMPREPLY=()

    # After "--" every word is a log file; "-" is standard input.
    local i
    for ((i = 1; i < COMP_CWORD; i++)); do
        if [[ ${COMP_WORDS[i]} == -- ]]; then
            _tavrin_files "" "$cur"
            return
        fi
    done

    # A value after '='. Where '=' breaks words (bash's default), the
    # option, the '=' and the value are words of their own and only the
    # value is completed; otherwise the whole word is.
    local option= value= whole=
    if [[ $cur == = && $prev == --* ]]; then
        option=$prev
    elif [[ $prev == = ]] && ((COMP_CWORD > 1)); then
        option=${COMP_WORDS[COMP_CWORD - 2]} value=$cur
    elif [[ $cur == --*=* ]]; then
        option=${cur%%=*} value=${cur#*=} whole=$option=
    fi
    if [[ $option == --config ]]; then
        _tavrin_files "$whole" "$value"
        return
    fi
    if [[ -n $option ]]; then
        local values=
        case $option in
            --format) values='text csv json html' ;;
            --by) values='day month' ;;
            --rules) values='auto cp437 utf-8 ascii' ;;
        esac
        local choice
        for choice in $(compgen -W "$values" -- "$value"); do
            COMPREPLY+=("$whole$choice")
        done
        return
    fi

    # The path of a --config written apart from it.
    if [[ $prev == --config ]] && ((COMP_CWORD > 1)); then
        _tavrin_files "" "$cur"
        return
    fi

    case $cur in
        --*)
            local name
            for name in $(compgen -W '--help --version --config= --format= --by= --rules=
                                      --progress --no-progress --strict --' -- "$cur"); do
                COMPREPLY+=("$name")
            done
            # An option that takes a value waits for it.
            [[ ${#COMPREPLY[@]} == 1 && ${COMPREPLY[0]} == *= ]] && compopt -o nospace 2>/dev/null
            ;;
        [/-][cC]*)
            # The configuration file's path glued to the letter.
            _tavrin_files "${cur:0:2}" "${cur:2}"
            ;;
        - | /)
            COMPREPLY=("${cur}c")
            [[ $cur == - ]] && COMPREPLY+=(--)
            compopt -o nospace 2>/dev/null
            ;;
        [/-]*)
            # Any other option is invalid: nothing fits.
            ;;
        *)
            _tavrin_files "" "$cur"
            ;;
    esac
}

complete -F _tavrin tavrin
