#!/usr/bin/env bash
# The Windows Installer package under Wine, in the prefix the caller started (scripts/wine.sh):
#   msi-test.sh TREE ARCH SCRATCH   TREE an unpacked Windows release zip, ARCH win32 or win64
# Makes the package of TREE's version and of the next one (scripts/make-msi.py), installs the
# first silently, runs the installed command (serve, started as its Run entry says, taking jobs
# from send over DDE and delivering them to a private HylaFAX server with the password stored
# protected; a job the server refuses shows its balloon, seen by the win32 suite's checker in
# build/ARCH, and its event), upgrades to the second, and uninstalls: the program's files and
# Start-menu entries come and go, the user's outbox, settings and stored password stay.
set -uo pipefail
tree=$1 arch=$2 scratch=$3
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
failures=0

fail() { echo "installer: $*"; failures=$((failures + 1)); }
# A Windows path as this machine sees it.
unix_path() { winepath -u "$1" 2>/dev/null | tr -d '\r'; }
windows_value() { wine cmd /c echo "$1" 2>/dev/null | tr -d '\r'; }
product_code() { msiinfo export "$1" Property | tr -d '\r' | sed -n 's/^ProductCode\t//p'; }
# A 64-bit package registers in the 64-bit view of the registry and installs in the 64-bit
# Program Files, which Wine's cmd and reg (32-bit programs) see under other names.
if [[ "$arch" == win64 ]]; then view=(/reg:64) program_files_variable=%ProgramW6432%; else
  view=() program_files_variable=%ProgramFiles%; fi
installed() {  # installed CODE: the product is registered
  wine reg query "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$1" "${view[@]}" \
    >/dev/null 2>&1
}

name=$(basename "$tree")               # faxbridge-1.0.0-win32
version=${name#faxbridge-}
version=${version%-"$arch"}
IFS=. read -r major minor patch <<<"$version"
next="$major.$minor.$((patch + 1))"
mkdir -p "$scratch"
old_msi=$scratch/faxbridge-$version-$arch.msi
new_msi=$scratch/faxbridge-$next-$arch.msi
python3 "$root/scripts/make-msi.py" "$tree" "$version" "$arch" "$old_msi" >"$scratch/make-msi.log" 2>&1 &&
  python3 "$root/scripts/make-msi.py" "$tree" "$next" "$arch" "$new_msi" >>"$scratch/make-msi.log" 2>&1 ||
  { cat "$scratch/make-msi.log"; exit 1; }
old_code=$(product_code "$old_msi")
new_code=$(product_code "$new_msi")
[[ -n "$old_code" && "$old_code" != "$new_code" ]] ||
  { echo "installer: the packages' product codes are '$old_code' and '$new_code'"; exit 1; }

program_files=$(windows_value "$program_files_variable")
install_dir=$(unix_path "$program_files\\faxbridge")
appdata=$(unix_path "$(windows_value '%APPDATA%')")
start_menu=$(unix_path "$(windows_value '%APPDATA%')\\Microsoft\\Windows\\Start Menu\\Programs\\faxbridge")
[[ -n "$install_dir" && -n "$appdata" ]] || { echo "installer: no Program Files or APPDATA"; exit 1; }
[[ ! -e "$install_dir" ]] || { echo "installer: $install_dir is there before the install"; exit 1; }

entries=("faxbridge command prompt.lnk" "faxbridge license.lnk" "Uninstall faxbridge.lnk")
program=(bin/faxbridge.exe share/doc/faxbridge/LICENSE share/doc/faxbridge/README.md)
development=(bin/winfaxsim.exe include/winfax/Service.h lib/libfaxbridge.a
  lib/cmake/faxbridge/faxbridgeConfig.cmake lib/pkgconfig/faxbridge.pc)
if [[ "$arch" == win32 ]]; then
  program+=(package/faxbridge.dll package/vcl40.dll package/vclx40.dll)
  development+=(package/imports/libfaxbridge.dll.a)
fi

holds_program() {  # holds_program WHEN: the installed files and entries are all there
  local file entry
  for file in "${program[@]}" "${development[@]}"; do
    [[ -f "$install_dir/$file" ]] || fail "$1: no $file in $install_dir"
  done
  for entry in "${entries[@]}"; do
    [[ -f "$start_menu/$entry" ]] || fail "$1: no Start-menu entry $entry"
  done
  local shown
  shown=$(wine "$program_files\\faxbridge\\bin\\faxbridge.exe" --version 2>&1 | tr -d '\r')
  [[ "$shown" == "faxbridge $version" ]] || fail "$1: the installed faxbridge.exe --version: $shown"
}

# The user's own files, which the installer never touches.
settings=$appdata/faxbridge/serve.ini
user_files_kept() {  # user_files_kept WHEN
  [[ "$(cat "$settings" 2>/dev/null)" == "outbox = kept" ]] || fail "$1: the settings are lost"
  [[ -s "$appdata/faxbridge/serve.password" ]] || fail "$1: the stored password is lost"
  cmp -s "$job" "$scratch/job.json" || fail "$1: the outbox's job is lost"
}

echo "installer: msiexec /i $(basename "$old_msi") /qn"
wine msiexec /i "$(winepath -w "$old_msi")" /qn || fail "the install failed"
installed "$old_code" || fail "$version is not registered after its install"
holds_program "after the install"

# The installed serve, started as the Run key says, takes a host's job (the installed command's
# send, over DDE) into an outbox of the user's and delivers it to a private HylaFAX server with
# the password stored protected; a job the server refuses raises its balloon and an event.
appdata_win=$(windows_value '%APPDATA%')
exe="$program_files\\faxbridge\\bin\\faxbridge.exe"
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
fax=$scratch/fax
stop_fax_server() { bash "$root/scripts/hylafax-server.sh" stop "$fax/spool" >/dev/null 2>&1; }
trap stop_fax_server EXIT
bash "$root/scripts/hylafax-server.sh" start "$fax/spool" "$fax/port" password faxuser \
  >"$scratch/fax-server.log" 2>&1 || { cat "$scratch/fax-server.log"; exit 1; }
fax_server="127.0.0.1:$(cat "$fax/port")"
mkdir -p "$appdata/faxbridge"
head -1 "$fax/password" | wine "$exe" serve --set-password >"$scratch/set-password.log" 2>&1 ||
  fail "--set-password failed: $(cat "$scratch/set-password.log")"
grep -qF "$(head -1 "$fax/password")" "$appdata/faxbridge/serve.password" 2>/dev/null &&
  fail "the stored password is in the clear"
wine "$exe" serve --outbox "$appdata_win\\faxbridge\\outbox" --hylafax "$fax_server" --user faxuser \
  --event-log --install-autostart >"$scratch/autostart.log" 2>&1 ||
  fail "--install-autostart failed: $(cat "$scratch/autostart.log")"
entry=$(wine reg query "$run_key" /v "faxbridge serve" 2>/dev/null | tr -d '\r' |
  sed -n 's/^ *faxbridge serve *REG_SZ *//p')
[[ "$entry" == "\"$program_files\\faxbridge\\bin\\faxbridge.exe\" serve --outbox "* ]] ||
  fail "the Run entry is not the installed serve's: $entry"
# Started as the entry says: its words, split as Windows splits them (they hold no escaped quote).
mapfile -d '' words < <(python3 -c 'import re, sys
for w in re.findall(r"\"[^\"]*\"|[^ \t]+", sys.argv[1]): sys.stdout.write(w.strip("\"") + "\0")' "$entry")
[[ ${#words[@]} -gt 0 ]] || words=("$exe" serve --outbox "$appdata_win\\faxbridge\\outbox")
# Wine keeps no event log: it writes each error event to its debug channel "eventlog", on the
# standard error of the process.
WINEDEBUG=-all,err+eventlog wine "${words[@]}" >"$scratch/serve.err" 2>&1 &
serve_pid=$!
for _ in $(seq 600); do
  grep -q "serving FAXMNG32" "$scratch/serve.err" && break
  kill -0 "$serve_pid" 2>/dev/null || break
  sleep 0.1
done
job_state() {  # job_state FILE: the stored job's delivery state and its server job ids
  python3 -c 'import json, sys
d = json.load(open(sys.argv[1]))["delivery"]
print(d["state"], *d.get("job_ids", d.get("jobIds", [])))' "$1" 2>/dev/null
}
await_state() {  # await_state FILE STATE: within a minute
  for _ in $(seq 600); do
    [[ "$(job_state "$1")" == "$2"* ]] && return 0
    sleep 0.1
  done
  return 1
}
outbox=$appdata/faxbridge/outbox
if grep -q "serving FAXMNG32" "$scratch/serve.err"; then
  wine "$exe" send --job "$(winepath -w "$root/apps/faxbridge/examples/worked-example.json")" \
    >"$scratch/send.log" 2>&1 || { cat "$scratch/send.log"; fail "the installed send failed"; }
  if await_state "$outbox/job-0001.json" delivered; then
    read -r _ ids <<<"$(job_state "$outbox/job-0001.json")"
    for id in $ids; do  # each server job in the server's own queues
      [[ -f "$fax/spool/sendq/q$id" || -f "$fax/spool/doneq/q$id" ]] ||
        fail "the server holds no job $id"
    done
    [[ -n "$ids" ]] || fail "the delivered job names no server job"
  else
    fail "the host's job was not delivered: $(job_state "$outbox/job-0001.json"); $(cat "$scratch/serve.err")"
  fi
  # A fax number of a blank alone, which the server's scheduler refuses for good.
  printf '%%!PS-Adobe-3.0\n/Courier 12 selectfont 72 720 moveto (A letter) show showpage\n' \
    >"$scratch/letter.ps"
  printf '{"attachment": "%s", "recipients": [{"fax_no": " ", "subject": "refused"}]}\n' \
    "$(winepath -w "$scratch/letter.ps" | sed 's/\\/\\\\/g')" >"$scratch/refused.json"
  wine "$exe" send --job "$(winepath -w "$scratch/refused.json")" >"$scratch/send-refused.log" 2>&1 ||
    { cat "$scratch/send-refused.log"; fail "the installed send of the refused job failed"; }
  await_state "$outbox/job-0002.json" failed ||
    fail "the refused job did not fail: $(job_state "$outbox/job-0002.json")"
  balloon_checker=$root/build/$arch/tests/win32/faxbridge_serve_window_tests.exe
  if [[ -f "$balloon_checker" ]]; then
    FAXBRIDGE_BALLOON_TEXT="job-0002.json: " FAXBRIDGE_BALLOON_PNG="$(winepath -w "$scratch/balloon.png")" \
      wine "$balloon_checker" --gtest_also_run_disabled_tests \
      --gtest_filter=ServeBalloon.DISABLED_IsShown >"$scratch/balloon.log" 2>&1 ||
      fail "no balloon for the refused job: $(tr -d '\r' <"$scratch/balloon.log" | grep -a balloon)"
  else
    fail "no $balloon_checker (build the $arch preset first) to see the balloon"
  fi
  grep -qa 'err:eventlog:ReportEventW L"faxbridge serve: job-0002.json: failed: ' "$scratch/serve.err" ||
    fail "the refused job is not in the event log: $(cat "$scratch/serve.err")"
  ! grep -qaF "$(head -1 "$fax/password")" "$scratch/serve.err" || fail "serve showed the password"
else
  fail "the installed serve did not serve: $(cat "$scratch/serve.err")"
fi
kill -INT "$serve_pid" 2>/dev/null
for _ in $(seq 100); do kill -0 "$serve_pid" 2>/dev/null || break; sleep 0.1; done
kill -KILL "$serve_pid" 2>/dev/null
wait "$serve_pid" 2>/dev/null
stop_fax_server
taken=("$appdata"/faxbridge/outbox/job-*.json)
[[ -f "${taken[0]}" ]] || fail "the installed serve kept no job: $(cat "$scratch/serve.err")"
job=${taken[0]}
cp "$job" "$scratch/job.json"
printf 'outbox = kept\n' >"$settings"

echo "installer: msiexec /i $(basename "$new_msi") /qn (an upgrade)"
wine msiexec /i "$(winepath -w "$new_msi")" /qn || fail "the upgrade failed"
installed "$new_code" || fail "$next is not registered after the upgrade"
! installed "$old_code" || fail "$version is still registered after the upgrade to $next"
holds_program "after the upgrade"
user_files_kept "after the upgrade"

echo "installer: msiexec /x $(basename "$new_msi") /qn"
wine msiexec /x "$(winepath -w "$new_msi")" /qn || fail "the uninstall failed"
! installed "$new_code" || fail "$next is still registered after its uninstall"
[[ ! -e "$install_dir" ]] || fail "left behind: $(cd "$install_dir" && find . | head -5)"
[[ ! -e "$start_menu" ]] || fail "the Start-menu entries are left behind"
user_files_kept "after the uninstall"
rm -rf "$appdata/faxbridge"
wine reg delete "$run_key" /v "faxbridge serve" /f >/dev/null 2>&1

[[ $failures -eq 0 ]] && echo "installer: installed, upgraded and removed $arch" ||
  echo "installer: $failures failures"
[[ $failures -eq 0 ]]
