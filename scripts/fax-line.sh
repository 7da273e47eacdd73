#!/usr/bin/env bash
# A fax line on this machine: two private HylaFAX servers, the sender A and the receiver B, each
# with a software fax modem (iaxmodem) and its faxgetty. The modems call each other over UDP on
# 127.0.0.1, so a job sent through A crosses the line as real fax audio into B's receive queue.
#   fax-line.sh start DIR [--manual-answer]
#     starts the line in private folders under DIR (DIR/a, DIR/b) and returns once both modems
#     are idle. Writes A's and B's hfaxd ports to DIR/a/port and DIR/b/port and prints them.
#     With --manual-answer, B never answers by itself: only an ANSWER request makes it take a call
#     (B's administrator password is then in DIR/b/admin, readable by its owner only).
#   fax-line.sh stop DIR
#     ends every process that start recorded under DIR, by its id.
#   fax-line.sh stop-modem DIR a|b
#     ends one side's modem and its faxgetty: calls to it are no longer answered.
# Anyone on this machine may use the servers without a password.
set -euo pipefail

installed=/var/spool/hylafax
daemons=(faxgetty iaxmodem hfaxd faxq)

die() {
  echo "fax-line: $*" >&2
  exit 1
}

# The process and everything it started, deepest first.
descendants() {
  local pid=$1 child
  for child in $(cat /proc/"$pid"/task/*/children 2>/dev/null); do
    descendants "$child"
  done
  echo "$pid"
}

# Ends the daemons NAMES... of one side, each only if it still is the one start recorded.
end_daemons() {
  local side=$1 name pid pids=() p
  shift
  for name in "$@"; do
    [[ -f "$side/$name.pid" ]] || continue
    pid=$(cat "$side/$name.pid")
    rm -f "$side/$name.pid"
    # The id may have gone to another process since: only one whose command names this side.
    tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -qF -- "$side/" || continue
    for p in $(descendants "$pid"); do
      kill "$p" 2>/dev/null && pids+=("$p")
    done
  done
  for pid in "${pids[@]}"; do
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null || true
  done
}

stop() {
  local dir=$1 side
  [[ -d "$dir" ]] || return 0
  dir=$(cd "$dir" && pwd)
  for side in a b; do
    [[ -d "$dir/$side" ]] && end_daemons "$dir/$side" "${daemons[@]}"
  done
  if [[ -f "$dir/devices" ]]; then
    local devices
    devices=$(cat "$dir/devices")
    [[ "$devices" == /tmp/faxline.* ]] && rm -rf "$devices"
    rm -f "$dir/devices"
  fi
  return 0
}

# A free port on 127.0.0.1: TCP for a hfaxd (with the port below it free too, which hfaxd binds
# for its data connections), UDP for a modem.
free_port() {
  python3 - "$1" <<'EOF'
import socket, sys
kind = socket.SOCK_STREAM if sys.argv[1] == "tcp" else socket.SOCK_DGRAM
while True:
    s = socket.socket(socket.AF_INET, kind)
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    if kind == socket.SOCK_DGRAM:
        print(port)
        break
    below = socket.socket(socket.AF_INET, kind)
    try:
        below.bind(("127.0.0.1", port - 1))
    except OSError:
        continue
    print(port)
    break
EOF
}

crypted() {  # the password as crypt(3) checks it (SHA-512)
  openssl passwd -6 -stdin <<<"$1"
}

# The spool of one side: a copy of the installed one with its queues emptied.
make_spool() {
  local spool=$1
  cp -a "$installed" "$spool"
  rm -rf "$spool"/sendq/* "$spool"/docq/* "$spool"/doneq/* "$spool"/recvq/* "$spool"/tmp/* \
    "$spool"/archive/* "$spool"/pollq/* "$spool"/log/* "$spool"/status/* "$spool"/info/*
  cp -a /etc/hylafax/. "$spool/etc/"
  rm -f "$spool/FIFO" "$spool"/FIFO.* "$spool"/client/* "$spool"/etc/config.*
  printf 'localhost\n127.0.0.1\n' >"$spool/etc/hosts.hfaxd"
  # The whole server: no mail to a user of this machine when a job is done or a fax arrived, and
  # one job a call (after a batch's EOM the software modems lose the receiver's confirmation).
  cat >>"$spool/etc/config" <<EOF
CountryCode:		1
AreaCode:		555
LongDistancePrefix:	1
PageSize:		"North American Letter"
MaxBatchJobs:		1
NotifyCmd:		/bin/true
EOF
  # A test line gives up soon: a job that finds no answer fails within a few minutes, whatever
  # the client asked for.
  printf '#!/bin/sh\necho "MaxDials: 3"\necho "MaxTries: 3"\n' >"$spool/etc/jobcontrol"
  chmod 755 "$spool/etc/jobcontrol"
  printf 'JobControlCmd:\tetc/jobcontrol\n' >>"$spool/etc/config"
}

# The HylaFAX configuration of a side's modem (SPOOL/etc/config.NAME). The modem is a pty, where
# RTS/CTS flow control is none at all: with XON/XOFF, a stray XOFF from the modem late in a call
# stops the pty for good and the modem hangs. A call on this line is answered within seconds or
# never (a modem whose peer is gone waits for ever): the dial gives up after 30 s.
modem_config() {
  local side=$1 number=$2 identity=$3 rings=$4
  cat "$installed/config/iaxmodem"
  cat <<EOF
CountryCode:		1
AreaCode:		555
FAXNumber:		$number
LocalIdentifier:	"$identity"
RingsBeforeAnswer:	$rings
ModemFlowControl:	rtscts
ModemDialResponseTimeout:	30000
UUCPLockDir:		$side/lock
UUCPLockType:		ascii
ServerTracing:		1
SessionTracing:		0x4f
LogFileMode:		0644
RecvFileMode:		0644
DeviceMode:		0660
FaxRcvdCmd:		/bin/true
TagLineFormat:		"From %%l|%c|Page %%P of %%T"
JobReqBusy:		10
JobReqNoAnswer:		10
JobReqNoCarrier:	10
JobReqNoFCon:		10
JobReqOther:		10
JobReqProto:		10
JobReqDataConn:		10
EOF
}

# The iaxmodem configuration of a side: its pty link, its UDP port, the peer it calls. No
# registration (refresh 0), so no secret: a modem takes its peer's calls without one.
iaxmodem_config() {
  local device=$1 port=$2 peer=$3 number=$4 name=$5
  cat <<EOF
device $device
owner uucp:uucp
mode 660
port $port
refresh 0
server 127.0.0.1:$peer
peername faxline
cidname $name
cidnumber $number
codec slinear
nojitterbuffer
EOF
}

# The modem's state as faxgetty reports it in SPOOL/status.
modem_status() {
  cat "$1/spool/status/$2" 2>/dev/null || true
}

wait_idle() {
  local side=$1 name=$2 state
  for _ in $(seq 600); do
    state=$(modem_status "$side" "$name")
    [[ "$state" == "Running and idle"* ]] && return 0
    kill -0 "$(cat "$side/faxgetty.pid")" 2>/dev/null ||
      { echo "faxgetty of $side exited: $(tail -5 "$side/faxgetty.log")" >&2; return 1; }
    kill -0 "$(cat "$side/iaxmodem.pid")" 2>/dev/null ||
      { echo "iaxmodem of $side exited: $(tail -5 "$side/iaxmodem.log")" >&2; return 1; }
    sleep 0.1
  done
  echo "the modem of $side is not idle after 60 s: ${state:-no status}" >&2
  return 1
}

# Starts one side's daemons; its modem is idle once wait_idle says so.
start_side() {
  local side=$1 device=$2 port=$3 peer=$4 number=$5 identity=$6 rings=$7
  local spool=$side/spool name
  name=${device//\//_}
  echo "$name" >"$side/modem"
  modem_config "$side" "$number" "$identity" "$rings" >"$spool/etc/config.$name"
  (umask 077 && iaxmodem_config "$device" "$port" "$peer" "$number" "$identity" \
    >"$side/iaxmodem.conf")
  mkdir -p "$side/lock"
  chown -R uucp:uucp "$spool/etc" "$side/lock" 2>/dev/null || true

  # iaxmodem reads /etc/iaxmodem/NAME only; the name may lead out of that folder.
  (cd "$side" && exec stdbuf -oL -eL iaxmodem "../..$side/iaxmodem.conf") \
    >"$side/iaxmodem.log" 2>&1 </dev/null &
  echo $! >"$side/iaxmodem.pid"
  for _ in $(seq 100); do [[ -e "$device" ]] && break; sleep 0.1; done
  [[ -e "$device" ]] || { echo "iaxmodem of $side made no device: $(cat "$side/iaxmodem.log")" >&2; return 1; }

  faxq -D -q "$spool" >"$side/faxq.log" 2>&1 </dev/null &
  echo $! >"$side/faxq.pid"
  local tcp
  tcp=$(free_port tcp)
  hfaxd -d -q "$spool" -l 127.0.0.1 -i "$tcp" >"$side/hfaxd.log" 2>&1 </dev/null &
  echo $! >"$side/hfaxd.pid"
  for _ in $(seq 100); do
    (exec 3<>"/dev/tcp/127.0.0.1/$tcp") 2>/dev/null && break
    kill -0 "$(cat "$side/hfaxd.pid")" 2>/dev/null ||
      { echo "hfaxd of $side exited: $(cat "$side/hfaxd.log")" >&2; return 1; }
    sleep 0.1
  done
  kill -0 "$(cat "$side/faxq.pid")" 2>/dev/null ||
    { echo "faxq of $side exited: $(cat "$side/faxq.log")" >&2; return 1; }
  echo "$tcp" >"$side/port"
  faxgetty -q "$spool" "$device" >"$side/faxgetty.log" 2>&1 </dev/null &
  echo $! >"$side/faxgetty.pid"
}

start() {
  local dir=$1 manual=${2:-}
  command -v iaxmodem >/dev/null || die "iaxmodem is not installed (scripts/setup.sh installs it)"
  command -v faxgetty >/dev/null && [[ -d "$installed" ]] ||
    die "HylaFAX is not installed (scripts/setup.sh installs it)"
  stop "$dir"
  rm -rf "$dir"
  mkdir -p "$dir"
  dir=$(cd "$dir" && pwd)
  # HylaFAX names a modem after its device path with each / turned into _, so that path must
  # hold no _: where DIR does, the device links live in a folder of their own under /tmp.
  local devices=$dir/dev
  if [[ "$dir" == *_* ]]; then
    devices=$(mktemp -d /tmp/faxline.XXXXXXXX)
    echo "$devices" >"$dir/devices"
  fi
  mkdir -p "$devices"
  # The daemons drop to uucp: every folder above the spools must be searchable by others.
  local up=$dir
  while [[ "$up" != "/" ]]; do
    chmod o+x "$up" 2>/dev/null || true
    up=$(dirname "$up")
  done
  chmod 755 "$devices"

  local udp_a udp_b
  udp_a=$(free_port udp)
  udp_b=$(free_port udp)
  while [[ "$udp_b" == "$udp_a" ]]; do udp_b=$(free_port udp); done
  mkdir -p "$dir/a" "$dir/b"
  make_spool "$dir/a/spool"
  make_spool "$dir/b/spool"
  local rings_b=1
  if [[ "$manual" == "--manual-answer" ]]; then
    rings_b=0
    local admin
    admin=$(openssl rand -hex 12)
    (umask 077 && printf '%s' "$admin" >"$dir/b/admin")
    local hash
    hash=$(crypted "$admin")
    printf 'localhost:::%s\n127.0.0.1:::%s\n' "$hash" "$hash" >"$dir/b/spool/etc/hosts.hfaxd"
  fi
  chmod 600 "$dir"/a/spool/etc/hosts.hfaxd "$dir"/b/spool/etc/hosts.hfaxd
  chown uucp:uucp "$dir"/a/spool/etc/hosts.hfaxd "$dir"/b/spool/etc/hosts.hfaxd 2>/dev/null || true

  start_side "$dir/a" "$devices/ttyIAXa" "$udp_a" "$udp_b" "+1.555.0100" "faxline A" 0 &&
    start_side "$dir/b" "$devices/ttyIAXb" "$udp_b" "$udp_a" "+1.555.0200" "faxline B" "$rings_b" &&
    wait_idle "$dir/a" "$(cat "$dir/a/modem")" &&
    wait_idle "$dir/b" "$(cat "$dir/b/modem")" ||
    { stop "$dir"; die "the line did not start"; }
  echo "A (sender):   127.0.0.1:$(cat "$dir/a/port")"
  echo "B (receiver): 127.0.0.1:$(cat "$dir/b/port")"
}

usage() {
  echo "usage: $0 start DIR [--manual-answer] | stop DIR | stop-modem DIR a|b" >&2
  exit 2
}

case "${1:-}" in
  start)
    [[ $# -eq 2 || ($# -eq 3 && "$3" == --manual-answer) ]] || usage
    start "$2" "${3:-}" ;;
  stop)
    [[ $# -eq 2 ]] || usage
    stop "$2" ;;
  stop-modem)
    [[ $# -eq 3 && ("$3" == a || "$3" == b) ]] || usage
    [[ -d "$2/$3" ]] || die "no line in $2"
    end_daemons "$(cd "$2/$3" && pwd)" faxgetty iaxmodem ;;
  *) usage ;;
esac
