# Sourced by the scripts that run Windows programs: a private Xvfb and a private Wine prefix,
# both ended by their process ids.
#   start_wine ARCH PREFIX LOGDIR   ARCH win32 or win64; exports DISPLAY and the WINE variables
#   stop_wine                       ends what start_wine started (also on exit)
xvfb_pid=""
wineserver_pid=""
stop_wine() {
  if [[ -n "$wineserver_pid" ]]; then
    wineserver -k 2>/dev/null || true  # ends this prefix's processes only
    kill "$wineserver_pid" 2>/dev/null || true
    wait "$wineserver_pid" 2>/dev/null || true
    wineserver_pid=""
  fi
  if [[ -n "$xvfb_pid" ]]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
  fi
}
trap stop_wine EXIT

start_wine() {
  local arch=$1 prefix=$2 logs=$3
  mkdir -p "$logs"
  # Xvfb picks a free display itself and writes its number to fd 3.
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$logs/xvfb.display" \
    >"$logs/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do [[ -s "$logs/xvfb.display" ]] && break; sleep 0.1; done
  [[ -s "$logs/xvfb.display" ]] || { echo "Xvfb did not start"; cat "$logs/xvfb.log"; return 1; }
  export DISPLAY=":$(head -1 "$logs/xvfb.display" | tr -d '\n ')"

  export WINEPREFIX=$prefix
  export WINEARCH=$arch
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree=d;mshtml=d"
  mkdir -p "$(dirname "$WINEPREFIX")"
  wineserver -f -p >"$logs/wineserver.log" 2>&1 &
  wineserver_pid=$!
  wineboot -i >"$logs/wineboot.log" 2>&1 || { cat "$logs/wineboot.log"; return 1; }
  # No window manager runs on Xvfb: unmanaged windows spare the 2 s that Wine waits for one
  # each time a window with a caption is hidden. A program that crashes ends with its backtrace
  # on standard error, instead of waiting in the crash dialog for a user who never comes.
  printf '%s\r\n' 'REGEDIT4' '' '[HKEY_CURRENT_USER\Software\Wine\X11 Driver]' '"Managed"="N"' \
    '' '[HKEY_CURRENT_USER\Software\Wine\WineDbg]' '"ShowCrashDialog"=dword:00000000' \
    >"$logs/wine-settings.reg"
  wine regedit /S "$(winepath -w "$logs/wine-settings.reg")" >"$logs/wine-reg.log" 2>&1 ||
    { cat "$logs/wine-reg.log"; return 1; }
  # Frames' close boxes and scroll arrows are drawn in Marlett (Debian: fonts-wine), which
  # Wine finds in the prefix's font folder.
  local fonts=$WINEPREFIX/drive_c/windows/Fonts
  if [[ ! -e "$fonts/marlett.ttf" ]]; then
    [[ -f /usr/share/wine/fonts/marlett.ttf ]] || { echo "no Marlett font (fonts-wine)"; return 1; }
    mkdir -p "$fonts" && cp /usr/share/wine/fonts/marlett.ttf "$fonts/"
  fi
}
