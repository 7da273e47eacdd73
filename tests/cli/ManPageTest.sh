#!/usr/bin/env bash
# The command's manual page as man shows it: the fax server in its NAME, and the sections a
# user looks for beside those help2man makes of --help.
#   ManPageTest.sh MAN_FOLDER
set -u
# man's sandbox refuses what a preloaded library such as faketime's asks of the system.
export MAN_DISABLE_SECCOMP=1
page=$(MANWIDTH=200 MANPAGER=cat man -l "$1/faxbridge.1" 2>&1) || { echo "man failed: $page"; exit 1; }
failed=0
expect() {  # expect LINE: a line of the page that holds LINE
  grep -qF -- "$1" <<<"$page" || { echo "faxbridge(1) lacks: $1"; failed=1; }
}
expect "faxbridge - hand fax jobs to WinFax over DDE or to a HylaFAX fax server"
for section in "EXIT STATUS" ENVIRONMENT FILES EXAMPLES "SEE ALSO"; do
  grep -qx "$section" <<<"$page" || { echo "faxbridge(1) has no section $section"; failed=1; }
done
for name in FAXSERVER FAXUSER FAXBRIDGE_HYLAFAX_PASSWORD '$XDG_CONFIG_HOME/faxbridge/config' \
  'sendfax(1)' 'faxstat(1)' 'faxbridge-inbox(1)' 'faxbridge send --hylafax --to'; do
  expect "$name"
done
# The pages of the subcommands that talk to the server point to its clients too.
status=$(MANWIDTH=200 MANPAGER=cat man -l "$1/faxbridge-status.1" 2>&1)
grep -qF "sendfax(1)" <<<"$status" || { echo "faxbridge-status(1) lacks sendfax(1)"; failed=1; }
exit $failed
