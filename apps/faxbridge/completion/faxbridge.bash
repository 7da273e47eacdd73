# bash completion of the faxbridge command: subcommands, options and files, read from the
# command's own --help at each level, so that it always knows what the installed command does.
# Installed as share/bash-completion/completions/faxbridge.

# The subcommands a --help text lists.
_faxbridge_subcommands() {
  sed -n '/^Subcommands:/,/^$/s/^  \([a-z][a-z0-9-]*\) .*/\1/p' <<<"$1"
}

# The options a --help text lists (the long name of each).
_faxbridge_options() {
  sed -nE 's/^  (-[a-zA-Z],)?(--[a-z][a-z0-9-]*).*/\2/p' <<<"$1"
}

_faxbridge() {
  local program=${COMP_WORDS[0]} cur=${COMP_WORDS[COMP_CWORD]}
  local words=() help word i
  help=$("$program" --help 2>/dev/null) || return
  # The subcommands named so far, level by level.
  for ((i = 1; i < COMP_CWORD; i++)); do
    word=${COMP_WORDS[i]}
    [[ $word == -* ]] && continue
    if _faxbridge_subcommands "$help" | grep -qxF -- "$word"; then
      words+=("$word")
      help=$("$program" "${words[@]}" --help 2>/dev/null) || return
    fi
  done
  COMPREPLY=()
  if [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$(_faxbridge_options "$help")" -- "$cur")
    return
  fi
  mapfile -t COMPREPLY < <(compgen -W "$(_faxbridge_subcommands "$help")" -- "$cur")
  # A subcommand without subcommands of its own takes files (form show FILE, send --job FILE).
  if ((${#COMPREPLY[@]} == 0)) && [[ -z $(_faxbridge_subcommands "$help") ]]; then
    mapfile -t COMPREPLY < <(compgen -f -- "$cur")
  fi
}
complete -F _faxbridge faxbridge
