# Bash completion for idesetup, ideremove, run9x and idepc: their options,
# the answer words of --answers, --color's and --version's values, the
# driver words (/D:K6417, /PRELOAD) and folders and files where an option
# takes one. Installed once under each program's name.

_idedriver_options_idesetup='--machine= --answers= --diff --color --color= --dry-run --keep --quiet --fail= --power-cut= --help --version'
_idedriver_options_idepc='--registry= --inf= --driver-disk= --iosubsys= --cabs= --windows= --system= --version= --help'
_idedriver_answers='yes no ok now later cancel 1025 1026 1027'
_idedriver_drivers='/D:K6407 /D:K6417 /D:KQNEO'

# COMPREPLY for candidates that start with word, each without what bash
# took for the word's start: it breaks words at ':' and '=' too.
_idedriver_reply()
{
    local word=$1 candidate skip=0
    shift
    local broken=${word%[$COMP_WORDBREAKS]*}
    [[ $broken != "$word" ]] && skip=$((${#broken} + 1))
    COMPREPLY=()
    for candidate in "$@"; do
        [[ $candidate == "$word"* ]] && COMPREPLY+=("${candidate:skip}")
    done
    # An option that takes a value goes on with it, not with a blank.
    [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *= ]] && compopt -o nospace 2>/dev/null
    return 0
}

# Folders or files that start with the path in word (after its option=).
_idedriver_paths()
{
    local kind=$1 word=$2 prefix= path
    [[ $word == *=* ]] && prefix=${word%%=*}= && word=${word#*=}
    local IFS=$'\n'
    local found=($(compgen "$kind" -- "$word"))
    compopt -o filenames 2>/dev/null
    COMPREPLY=()
    for path in "${found[@]}"; do
        [[ -d $path && $path != */ ]] && compopt -o nospace 2>/dev/null
        COMPREPLY+=("$path")
    done
    [[ -n $prefix && $COMP_WORDBREAKS != *=* ]] && COMPREPLY=("${COMPREPLY[@]/#/$prefix}")
}

# The answers so far, comma separated, and one more word for the last.
_idedriver_answer_list()
{
    local word=$1 option= done=
    [[ $word == *=* ]] && option=${word%%=*}= && word=${word#*=}
    [[ $word == *,* ]] && done=${word%,*},
    local answer candidates=()
    for answer in $_idedriver_answers; do
        candidates+=("$option$done$answer")
    done
    _idedriver_reply "$option$word" "${candidates[@]}"
    compopt -o nospace 2>/dev/null
}

# Whether run9x's arguments so far name its executable.
_idedriver_has_exe()
{
    local word
    for word in "$@"; do
        [[ ${word,,} == *.exe ]] && return 0
    done
    return 1
}

_idedriver()
{
    local line=${COMP_LINE:0:COMP_POINT}
    local cur=${line##*[[:space:]]}
    local before
    read -ra before <<<"${line%"$cur"}"
    local program=${before[0]##*/} prev=
    (( ${#before[@]} > 1 )) && prev=${before[${#before[@]}-1]}

    if [[ $program == idepc ]]; then
        _idedriver_idepc "$cur" "$prev" "${#before[@]}"
        return
    fi
    case $prev in
        --machine|-m) _idedriver_paths -d "$cur"; return ;;
        --answers|-a) _idedriver_answer_list "$cur"; return ;;
    esac
    case $cur in
        --machine=*) _idedriver_paths -d "$cur" ;;
        --answers=*) _idedriver_answer_list "$cur" ;;
        --color=*) _idedriver_reply "$cur" --color=auto --color=always --color=never ;;
        -*) _idedriver_reply "$cur" $_idedriver_options_idesetup ;;
        *)
            local words=$_idedriver_drivers
            [[ $program == idesetup ]] || words+=' /PRELOAD'
            if [[ $program == run9x ]] && ! _idedriver_has_exe "${before[@]:1}"; then
                _idedriver_paths -f "$cur" # the executable comes first
            else
                _idedriver_reply "$cur" $words
            fi
            ;;
    esac
}

_idedriver_idepc()
{
    local cur=$1 prev=$2 count=$3
    if (( count < 2 )); then
        _idedriver_reply "$cur" import --help --version
        return
    fi
    case $prev in
        --registry) _idedriver_paths -f "$cur"; return ;;
        --inf|--driver-disk|--iosubsys|--cabs) _idedriver_paths -d "$cur"; return ;;
        --version) _idedriver_reply "$cur" win95 win98 nt; return ;;
        --windows|--system) return ;;
    esac
    case $cur in
        --registry=*) _idedriver_paths -f "$cur" ;;
        --inf=*|--driver-disk=*|--iosubsys=*|--cabs=*) _idedriver_paths -d "$cur" ;;
        --version=*) _idedriver_reply "$cur" --version=win95 --version=win98 --version=nt ;;
        -*) _idedriver_reply "$cur" $_idedriver_options_idepc ;;
        *) _idedriver_paths -d "$cur" ;; # OUT
    esac
}

complete -F _idedriver idesetup ideremove run9x idepc
