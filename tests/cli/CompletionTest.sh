#!/usr/bin/env bash
# The bash completion of the faxbridge command, against the built program: what Tab offers for
# each command line of the table.
#   CompletionTest.sh COMPLETION_FILE FAXBRIDGE
set -u
# shellcheck source=/dev/null
source "$1"
program=$(realpath "$2")
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cd "$folder" && touch job.json notes.txt
failed=0

# expect "WORDS" "OFFERED": the last word is the one being completed ("" for a new one).
expect() {
  local words
  read -r -a words <<<"$1"
  [[ $1 == *" " || -z $1 ]] && words+=("")
  COMP_WORDS=("$program" "${words[@]}")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  _faxbridge
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ')
  if [[ "$got" != "$2 " ]]; then
    echo "faxbridge $1<Tab>: offered \"$got\", expected \"$2 \""
    failed=1
  fi
}

expect "in" "inbox inspect"
expect "form s" "show"
expect "status --no" "--no-header"
expect "inbox --fe" "--fetch"
expect "send --job " "job.json notes.txt"
expect "form show n" "notes.txt"
expect "se" "send serve"
# The hidden old name of inbox is never offered.
expect "rec" "receive"
exit $failed
