#!/usr/bin/env bash
# A fax line on this machine: two private HylaFAX servers, the sender A and the receiver B, each
# with a software fax modem (iaxmodem) and its faxgetty. The modems call each other over UDP on
# 127.0.0.1, so a job sent through A crosses the line as real fax audio into B's receive queue.
#   fax-line.sh start DIR [--manual-answer] [--lines N]
#     starts the line in private folders under DIR (DIR/a, DIR/b) and returns once every modem
#     is idle. Writes A's and B's hfaxd ports to DIR/a/port and DIR/b/port and prints them.
#     With --manual-answer, B never answers by itself: only an ANSWER request makes it take a call
#     (B's administrator password is then in DIR/b/admin, readable by its owner only).
#     With --lines N (1 to 8, default 1), each server has N modems, the i-th of A calling the
#     i-th of B: A sends N faxes at once. The first modem's files are SIDE/modem, SIDE/iaxmodem.*
#     and SIDE/faxgetty.*; the i-th's (i > 1) carry i after the name (SIDE/modem2, ...).
#   fax-line.sh stop DIR
#     ends every process that start recorded under DIR, by its id.
#   fax-line.sh stop-modem DIR a|b
#     ends one side's modem and its faxgetty: calls to it are no longer answered.
# Anyone on this machine may use the servers without a password.
set -euo pipefail

installed=/var/spool/hylafax
daemons=(faxgetty iaxmodem hfaxd faxq)
max_lines=8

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
    tr '\0' ' ' 2>/dev/null <"/proc/$pid/cmdline" | grep -qF -- "$side/" || continue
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
  local extra=() i
  for ((i = 2; i <= max_lines; i++)); do extra+=("faxgetty$i" "iaxmodem$i"); done
  for side in a b; do
    [[ -d "$dir/$side" ]] && end_daemons "$dir/$side" "${extra[@]}" "${daemons[@]}"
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
  # The sequence files of the queues and logs, there from the start: made by the first of two
  # modems that take a fax or place a call at once, the second fails ("Unable to open sequence
  # number file recvq/seqf; File exists") and the call is lost.
  local queue
  for queue in recvq log sendq docq; do
    printf '1' >"$spool/$queue/seqf"
    chmod 600 "$spool/$queue/seqf"
    chown uucp:uucp "$spool/$queue/seqf" 2>/dev/null || true
  done
  cp -a /etc/hylafax/. "$spool/etc/"
  rm -f "$spool/FIFO" "$spool"/FIFO.* "$spool"/client/* "$spool"/etc/config.*
  printf 'localhost\n127.0.0.1\n' >"$spool/etc/hosts.hfaxd"
  # The whole server: no mail to a user of this machine when a job is done or a fax arrived, and
  # one job a call (after a batch's EOM the software modems lose the receiver's confirmation).
  # A call cut short (the software modems lose a frame now and then when the machine is busy) is
  # tried again within seconds: for a call that failed after the receiver answered the scheduler
  # takes its own requeue interval, 150 to 450 s by default. The scheduler locks a modem before it
  # hands it a job, by default in /var/lock under the device's last name (ttyIAXa): every line on
  # the machine would share that lock, a job waiting minutes for another line's call. It locks
  # in the side's own folder, where the modem's programs lock it too.
  cat >>"$spool/etc/config" <<EOF
CountryCode:		1
AreaCode:		555
LongDistancePrefix:	1
PageSize:		"North American Letter"
MaxBatchJobs:		1
NotifyCmd:		/bin/true
JobReqOther:		10
JobReqProto:		10
UUCPLockDir:		$(dirname "$spool")/lock
UUCPLockType:		ascii
EOF
  # A test line gives up soon: a job that finds no answer fails within a few minutes, whatever
  # the client asked for. Every modem may call the same number at once.
  printf '#!/bin/sh\necho "MaxDials: 5"\necho "MaxTries: 6"\necho "MaxConcurrentCalls: %d"\n' \
    "$max_lines" >"$spool/etc/jobcontrol"
  chmod 755 "$spool/etc/jobcontrol"
  printf 'JobControlCmd:\tetc/jobcontrol\n' >>"$spool/etc/config"
}

# The HylaFAX configuration of a side's modem (SPOOL/etc/config.NAME). The modem is a pty, where
# RTS/CTS flow control is none at all: with XON/XOFF, a stray XOFF from the modem late in a call
# stops the pty for good and the modem hangs. A call on this line is answered within seconds or
# never (a modem whose peer is gone waits for ever): the dial gives up after 20 s. The prototype
# resets the modem with ATH1, off the hook for some seconds after every call, when the modem
# refuses a call (the caller sees NO DIALTONE): here it is reset on the hook. Until its reset is
# over (some 9 s after a call with the delays real modems need) the modem refuses calls too, and
# the sender, ready again sooner, dials: the receiver's modem is reset without those delays.
modem_config() {
  local side=$1 number=$2 identity=$3 rings=$4 role=$5
  grep -v '^ModemResetCmds:' "$installed/config/iaxmodem"
  if [[ "$role" == receiver ]]; then
    printf 'ModemResetDelay:\t500\nModemSoftResetCmdDelay:\t500\n'
  fi
  cat <<EOF
ModemResetCmds:		"AT+VCID=1"
CountryCode:		1
AreaCode:		555
FAXNumber:		$number
LocalIdentifier:	"$identity"
RingsBeforeAnswer:	$rings
ModemFlowControl:	rtscts
ModemDialResponseTimeout:	20000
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

# The suffix of the i-th modem's files: none for the first, i for the others.
suffix() {
  [[ $1 -eq 1 ]] || echo "$1"
}

# Waits until the i-th modem of a side is idle.
wait_idle() {
  local side=$1 i=$2 s name state
  s=$(suffix "$i")
  name=$(cat "$side/modem$s")
  for _ in $(seq 600); do
    state=$(modem_status "$side" "$name")
    [[ "$state" == "Running and idle"* ]] && return 0
    kill -0 "$(cat "$side/faxgetty$s.pid")" 2>/dev/null ||
      { echo "faxgetty$s of $side exited: $(tail -5 "$side/faxgetty$s.log")" >&2; return 1; }
    kill -0 "$(cat "$side/iaxmodem$s.pid")" 2>/dev/null ||
      { echo "iaxmodem$s of $side exited: $(tail -5 "$side/iaxmodem$s.log")" >&2; return 1; }
    sleep 0.1
  done
  echo "the modem $name of $side is not idle after 60 s: ${state:-no status}" >&2
  return 1
}

# Starts one side's server: its scheduler and its hfaxd on a free port.
start_server() {
  local side=$1 spool=$1/spool
  mkdir -p "$side/lock"
  chown uucp:uucp "$side/lock" 2>/dev/null || true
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
}

# Starts the i-th modem of a side and its faxgetty; it is idle once wait_idle says so.
start_modem() {
  local side=$1 i=$2 device=$3 port=$4 peer=$5 number=$6 identity=$7 rings=$8 role=$9
  local spool=$side/spool name s
  s=$(suffix "$i")
  name=${device//\//_}
  echo "$name" >"$side/modem$s"
  modem_config "$side" "$number" "$identity" "$rings" "$role" >"$spool/etc/config.$name"
  (umask 077 && iaxmodem_config "$device" "$port" "$peer" "$number" "$identity" \
    >"$side/iaxmodem$s.conf")
  mkdir -p "$side/lock"
  chown -R uucp:uucp "$spool/etc" "$side/lock" 2>/dev/null || true

  # iaxmodem reads /etc/iaxmodem/NAME only; the name may lead out of that folder.
  (cd "$side" && exec stdbuf -oL -eL iaxmodem "../..$side/iaxmodem$s.conf") \
    >"$side/iaxmodem$s.log" 2>&1 </dev/null &
  echo $! >"$side/iaxmodem$s.pid"
  for _ in $(seq 100); do [[ -e "$device" ]] && break; sleep 0.1; done
  [[ -e "$device" ]] ||
    { echo "iaxmodem$s of $side made no device: $(cat "$side/iaxmodem$s.log")" >&2; return 1; }
  faxgetty -q "$spool" "$device" >"$side/faxgetty$s.log" 2>&1 </dev/null &
  echo $! >"$side/faxgetty$s.pid"
}

# Starts both servers and their modems, the i-th of A calling the i-th of B.
start_line() {
  local dir=$1 devices=$2 lines=$3 rings_b=$4 i s udp_a udp_b taken=" "
  start_server "$dir/a" && start_server "$dir/b" || return 1
  for ((i = 1; i <= lines; i++)); do
    s=$(suffix "$i")
    udp_a=$(free_port udp)
    while [[ "$taken" == *" $udp_a "* ]]; do udp_a=$(free_port udp); done
    taken+="$udp_a "
    udp_b=$(free_port udp)
    while [[ "$taken" == *" $udp_b "* ]]; do udp_b=$(free_port udp); done
    taken+="$udp_b "
    start_modem "$dir/a" "$i" "$devices/ttyIAXa$s" "$udp_a" "$udp_b" "+1.555.0100" "faxline A" 0 \
      sender &&
      start_modem "$dir/b" "$i" "$devices/ttyIAXb$s" "$udp_b" "$udp_a" "+1.555.0200" \
        "faxline B" "$rings_b" receiver || return 1
  done
  for ((i = 1; i <= lines; i++)); do
    wait_idle "$dir/a" "$i" && wait_idle "$dir/b" "$i" || return 1
  done
}

start() {
  local dir=$1 manual=$2 lines=$3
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

  start_line "$dir" "$devices" "$lines" "$rings_b" || { stop "$dir"; die "the line did not start"; }
  echo "A (sender):   127.0.0.1:$(cat "$dir/a/port")"
  echo "B (receiver): 127.0.0.1:$(cat "$dir/b/port")"
}

usage() {
  echo "usage: $0 start DIR [--manual-answer] [--lines N] | stop DIR | stop-modem DIR a|b" >&2
  exit 2
}

case "${1:-}" in
  start)
    [[ $# -ge 2 ]] || usage
    dir=$2 manual="" lines=1
    shift 2
    while [[ $# -gt 0 ]]; do
      case "$1" in
        --manual-answer) manual=$1 ;;
        --lines)
          [[ "${2:-}" =~ ^[1-9]$ && $2 -le $max_lines ]] || usage
          lines=$2
          shift ;;
        *) usage ;;
      esac
      shift
    done
    start "$dir" "$manual" "$lines" ;;
  stop)
    [[ $# -eq 2 ]] || usage
    stop "$2" ;;
  stop-modem)
    [[ $# -eq 3 && ("$3" == a || "$3" == b) ]] || usage
    [[ -d "$2/$3" ]] || die "no line in $2"
    end_daemons "$(cd "$2/$3" && pwd)" faxgetty iaxmodem ;;
  *) usage ;;
esac
