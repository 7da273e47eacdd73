#!/usr/bin/env bash
# The Windows Installer package under Wine, in the prefix the caller started (scripts/wine.sh):
#   msi-test.sh TREE ARCH SCRATCH   TREE an unpacked Windows release zip, ARCH win32 or win64
# Makes the package of TREE's version and of the next one (scripts/make-msi.py), installs the
# first silently, runs the installed command (serve taking a job from send over DDE), upgrades to
# the second, and uninstalls: the program's files and Start-menu entries come and go, the
# user's outbox and settings stay.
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
  cmp -s "$job" "$scratch/job.json" || fail "$1: the outbox's job is lost"
}

echo "installer: msiexec /i $(basename "$old_msi") /qn"
wine msiexec /i "$(winepath -w "$old_msi")" /qn || fail "the install failed"
installed "$old_code" || fail "$version is not registered after its install"
holds_program "after the install"

# The installed serve takes a host's job (the installed command's send, over DDE) into an outbox
# of the user's.
appdata_win=$(windows_value '%APPDATA%')
exe="$program_files\\faxbridge\\bin\\faxbridge.exe"
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
mkdir -p "$appdata/faxbridge"
wine "$exe" serve --outbox "$appdata_win\\faxbridge\\outbox" --install-autostart \
  >"$scratch/autostart.log" 2>&1 || fail "--install-autostart failed: $(cat "$scratch/autostart.log")"
entry=$(wine reg query "$run_key" /v "faxbridge serve" 2>/dev/null | tr -d '\r' |
  sed -n 's/^ *faxbridge serve *REG_SZ *//p')
[[ "$entry" == "\"$program_files\\faxbridge\\bin\\faxbridge.exe\" serve --outbox "* ]] ||
  fail "the Run entry is not the installed serve's: $entry"
# Started as the entry says: its words, split as Windows splits them (they hold no escaped quote).
mapfile -d '' words < <(python3 -c 'import re, sys
for w in re.findall(r"\"[^\"]*\"|[^ \t]+", sys.argv[1]): sys.stdout.write(w.strip("\"") + "\0")' "$entry")
[[ ${#words[@]} -gt 0 ]] || words=("$exe" serve --outbox "$appdata_win\\faxbridge\\outbox")
wine "${words[@]}" >"$scratch/serve.err" 2>&1 &
serve_pid=$!
for _ in $(seq 600); do
  grep -q "serving FAXMNG32" "$scratch/serve.err" && break
  kill -0 "$serve_pid" 2>/dev/null || break
  sleep 0.1
done
if grep -q "serving FAXMNG32" "$scratch/serve.err"; then
  wine "$exe" send --job "$(winepath -w "$root/apps/faxbridge/examples/worked-example.json")" \
    >"$scratch/send.log" 2>&1 || { cat "$scratch/send.log"; fail "the installed send failed"; }
  for _ in $(seq 300); do
    compgen -G "$appdata/faxbridge/outbox/job-*.json" >/dev/null && break
    sleep 0.1
  done
else
  fail "the installed serve did not serve: $(cat "$scratch/serve.err")"
fi
kill -INT "$serve_pid" 2>/dev/null
for _ in $(seq 100); do kill -0 "$serve_pid" 2>/dev/null || break; sleep 0.1; done
kill -KILL "$serve_pid" 2>/dev/null
wait "$serve_pid" 2>/dev/null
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
