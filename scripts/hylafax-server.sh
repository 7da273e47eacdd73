#!/usr/bin/env bash
# A private HylaFAX server for the tests: its own spool, faxq and hfaxd on a free port, ended by
# their process ids.
#   hylafax-server.sh start SPOOL PORTFILE [password USER]
#     copies the installed spool into SPOOL (its queues emptied, /etc/hylafax/* in its etc/),
#     starts faxq and hfaxd and writes the port to PORTFILE. Anyone on this machine may log in
#     without a password; with "password", only USER and only with a password made up here,
#     which is written to the files user, password and admin (the administrator's password)
#     beside PORTFILE, readable by their owner only. Where ghostscript is installed, the receive
#     queue holds one fax of two pages (recvq/fax00000001.tif). With "password", the server also
#     has a modem ttyS9 that takes requests in faxgetty's place: what the server tells it (an
#     ANSWER arrives as "Aany") is appended to the file modem-ttyS9 beside PORTFILE.
#   hylafax-server.sh stop SPOOL
#     ends the daemons that start recorded in SPOOL.
#   hylafax-server.sh kill SPOOL faxq|hfaxd
#     ends one of them (a server fault for a test); resume starts it again.
#   hylafax-server.sh resume SPOOL PORTFILE
#     starts again whichever of faxq and hfaxd is not running, hfaxd on the port in PORTFILE,
#     keeping the spool as it is.
set -euo pipefail

installed=/var/spool/hylafax

stop() {
  local spool=$1 name pid pids=()
  for name in ${2:-hfaxd faxq modem}; do
    [[ -f "$spool/$name.pid" ]] || continue
    pid=$(cat "$spool/$name.pid")
    rm -f "$spool/$name.pid"
    # Only the daemon of this spool: the id may have been given to another process since.
    if [[ $name == modem ]]; then
      [[ "$(readlink "/proc/$pid/fd/0" 2>/dev/null)" == "$(realpath "$spool")/FIFO.ttyS9" ]] || continue
    else
      tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -qF -- "-q $spool " || continue
    fi
    kill "$pid" 2>/dev/null && pids+=("$pid")
  done
  for pid in "${pids[@]}"; do
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null || true
  done
}

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

crypted() {  # the password as crypt(3) checks it (SHA-512)
  openssl passwd -6 -stdin <<<"$1"
}

start() {
  local spool=$1 portfile=$2
  shift 2
  [[ -d "$installed" ]] || { echo "no HylaFAX spool at $installed (scripts/setup.sh installs it)" >&2; exit 1; }
  stop "$spool" 2>/dev/null || true
  rm -rf "$spool"
  mkdir -p "$(dirname "$spool")" "$(dirname "$portfile")"
  cp -a "$installed" "$spool"
  rm -rf "$spool"/sendq/* "$spool"/docq/* "$spool"/doneq/* "$spool"/recvq/* "$spool"/tmp/* \
    "$spool"/archive/* "$spool"/pollq/* "$spool"/log/*
  cp -a /etc/hylafax/. "$spool/etc/"
  rm -f "$spool/FIFO" "$spool"/FIFO.* "$spool"/client/*
  if [[ "${1:-}" == "password" ]]; then
    local user=$2 password admin secrets
    secrets=$(dirname "$portfile")
    mkdir -p "$secrets"
    password=$(openssl rand -hex 12)
    admin=$(openssl rand -hex 12)
    (umask 077 && printf '%s' "$user" >"$secrets/user" && printf '%s' "$password" \
      >"$secrets/password" && printf '%s' "$admin" >"$secrets/admin")
    printf '^%s@::%s:%s\n' "$user" "$(crypted "$password")" "$(crypted "$admin")" \
      >"$spool/etc/hosts.hfaxd"
  else
    # Anyone on this machine, without a password.
    printf 'localhost\n127.0.0.1\n' >"$spool/etc/hosts.hfaxd"
  fi
  chown uucp:uucp "$spool/etc/hosts.hfaxd" 2>/dev/null || true
  chmod 600 "$spool/etc/hosts.hfaxd"
  # The daemons drop to uucp: every folder above the spool must be searchable by others.
  local dir
  dir=$(cd "$spool/.." && pwd)
  while [[ "$dir" != "/" ]]; do
    chmod o+x "$dir" 2>/dev/null || true
    dir=$(dirname "$dir")
  done

  # One received fax, as the server files it: two pages of TIFF G3.
  if command -v gs >/dev/null; then
    printf '%s\n' '%!PS' '/Helvetica findfont 36 scalefont setfont' \
      '72 700 moveto (A received fax, page 1) show showpage' \
      '72 700 moveto (A received fax, page 2) show showpage' >"$spool/tmp/received.ps"
    gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=tiffg3 -r204x196 \
      -sOutputFile="$spool/recvq/fax00000001.tif" "$spool/tmp/received.ps"
    rm -f "$spool/tmp/received.ps"
    chown uucp:uucp "$spool/recvq/fax00000001.tif" 2>/dev/null || true
    chmod 644 "$spool/recvq/fax00000001.tif"
  fi

  if [[ "${1:-}" == "password" ]]; then
    # The modem's FIFO, read as faxgetty would; kept open for writing too, so it never ends.
    local requests
    requests="$(dirname "$portfile")/modem-ttyS9"
    : >"$requests"
    mkfifo -m 666 "$spool/FIFO.ttyS9"
    cat <>"$spool/FIFO.ttyS9" >>"$requests" 2>/dev/null &
    echo $! >"$spool/modem.pid"
  fi
  start_faxq "$spool"
  local port attempt
  for attempt in 1 2 3 4 5; do
    port=$(free_port)
    if start_hfaxd "$spool" "$port"; then
      echo "$port" >"$portfile"
      echo "HylaFAX server of $spool on 127.0.0.1:$port"
      return 0
    fi
  done
  echo "hfaxd did not start: $(cat "$spool/hfaxd.log")" >&2
  stop "$spool"
  exit 1
}

start_faxq() {
  local spool=$1
  faxq -D -q "$spool" >"$spool/faxq.log" 2>&1 </dev/null &
  echo $! >"$spool/faxq.pid"
}

# hfaxd on the port, once it answers there and faxq runs; false when it did not start.
start_hfaxd() {
  local spool=$1 port=$2
  hfaxd -d -q "$spool" -l 127.0.0.1 -i "$port" >"$spool/hfaxd.log" 2>&1 </dev/null &
  echo $! >"$spool/hfaxd.pid"
  for _ in $(seq 100); do
    if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
      kill -0 "$(cat "$spool/faxq.pid")" 2>/dev/null ||
        { echo "faxq exited: $(cat "$spool/faxq.log")" >&2; stop "$spool"; exit 1; }
      return 0
    fi
    kill -0 "$(cat "$spool/hfaxd.pid")" 2>/dev/null || break
    sleep 0.1
  done
  kill "$(cat "$spool/hfaxd.pid")" 2>/dev/null || true
  return 1
}

resume() {
  local spool=$1 portfile=$2
  [[ -f "$spool/faxq.pid" ]] || start_faxq "$spool"
  if [[ ! -f "$spool/hfaxd.pid" ]]; then
    # The port of a daemon just ended may linger a moment.
    for _ in $(seq 50); do
      start_hfaxd "$spool" "$(cat "$portfile")" && return 0
      sleep 0.1
    done
    echo "hfaxd did not start again: $(cat "$spool/hfaxd.log")" >&2
    exit 1
  fi
}

case "${1:-}" in
  start) [[ $# -eq 3 || ( $# -eq 5 && "$4" == password ) ]] ||
      { echo "usage: $0 start SPOOL PORTFILE [password USER]" >&2; exit 2; }
    start "${@:2}" ;;
  stop) [[ $# -eq 2 ]] || { echo "usage: $0 stop SPOOL" >&2; exit 2; }
    stop "$2" ;;
  kill) [[ $# -eq 3 && ( "$3" == faxq || "$3" == hfaxd ) ]] ||
      { echo "usage: $0 kill SPOOL faxq|hfaxd" >&2; exit 2; }
    stop "$2" "$3" ;;
  resume) [[ $# -eq 3 ]] || { echo "usage: $0 resume SPOOL PORTFILE" >&2; exit 2; }
    resume "$2" "$3" ;;
  *) echo "usage: $0 start SPOOL PORTFILE [password USER] | stop SPOOL | kill SPOOL faxq|hfaxd" \
       "| resume SPOOL PORTFILE" >&2; exit 2 ;;
esac
