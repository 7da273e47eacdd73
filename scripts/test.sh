#!/usr/bin/env bash
# Runs every test: installs what is missing, builds the native, native-asan, win32 and win64
# presets, runs their suites (win32 and win64 under Wine, each with a private Xvfb and a
# WINEPREFIX of its own; win64 also sends the worked example from its command to the 32-bit
# winfaxsim.exe; the native suites run again under shifted clocks, in random order: just
# before midnight, across it, on New Year's Eve and the night the clocks go forward), runs the
# fuzz targets of the form readers for a bounded time (preset fuzz; skipped, saying so, where
# clang's libFuzzer runtime is missing), builds and runs the consumer project by
# add_subdirectory and against each release package (the Linux tarball, and the Windows zips
# cross-built and run under Wine), installs, upgrades and removes the Windows Installer package
# made of each zip under Wine (tests/installer/msi-test.sh: the installed serve, started as its
# Run entry says, delivers to a private HylaFAX server with the password stored protected, and
# a job the server refuses shows its balloon, seen by the preset's win32 suite), and checks that the sources are
# formatted with clang-format; builds the API reference (failing on Doxygen's warnings about
# the public headers) and checks what the Linux tarball holds: only the public headers, a
# faxbridge.pc a one-file host builds with, a manual page for the command and each subcommand,
# the reference. The native preset's fax line tests (tests/line), minutes on the line, run beside
# the steps that follow the native one; FAXBRIDGE_LINE_TESTS=OFF leaves them out.
# Exits non-zero when anything fails.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
failed=()

step() {  # step NAME COMMAND...: runs one step, remembers a failure and goes on
  local name=$1
  shift
  echo "=== $name"
  if ! "$@"; then
    echo "=== $name: FAILED"
    failed+=("$name")
  fi
}

preset() {  # preset NAME [CACHE SETTING...]: configure, build and test one preset
  local name=$1
  shift
  cmake --preset "$name" "$@" >"build/$name-configure.log" 2>&1 ||
    { cat "build/$name-configure.log"; return 1; }
  cmake --build --preset "$name" && ctest --preset "$name" --timeout 600
}

native() {  # the native preset; its fax line tests start in the background (line_tests)
  cmake --preset native -DFAXBRIDGE_LINE_TESTS="${FAXBRIDGE_LINE_TESTS:-ON}" \
    >build/native-configure.log 2>&1 ||
    { cat build/native-configure.log; return 1; }
  cmake --build --preset native || return 1
  rm -f build/line-tests.status
  (ctest --preset native --timeout 900 -L fax_line -j2 >build/line-tests.log 2>&1
    echo $? >build/line-tests.status) &
  line_tests_pid=$!
  ctest --preset native --timeout 600 -LE fax_line
}

line_tests() {  # waits for the fax line tests native started; their output
  [[ -n "${line_tests_pid:-}" ]] || { echo "line: not started (the native build failed)"; return 1; }
  wait "$line_tests_pid"
  cat build/line-tests.log
  [[ "$(cat build/line-tests.status 2>/dev/null)" == 0 ]]
}

formatting() {  # our C++ sources as clang-format (.clang-format) lays them out
  local files
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h')
  else
    mapfile -t files < <(find apps benchmarks delivery faxbridge hylafax tests vcl vclx winfax winfaxsim \
      -name '*.cpp' -o -name '*.h' | sort)
  fi
  clang-format --dry-run -Werror "${files[@]}"
}

fuzz() {  # each fuzz target on set inputs from a fixed seed (fuzz/README.md); a finding fails
  local probe=build/fuzz-probe
  mkdir -p "$probe"
  printf '%s\n' '#include <cstddef>' '#include <cstdint>' \
    'extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }' \
    >"$probe/probe.cpp"
  if ! clang++ -fsanitize=fuzzer "$probe/probe.cpp" -o "$probe/probe" >"$probe/probe.log" 2>&1; then
    echo "fuzz: skipped, clang's libFuzzer runtime is missing (Debian: libclang-rt-14-dev)"
    return 0
  fi
  cmake --preset fuzz >build/fuzz-configure.log 2>&1 || { cat build/fuzz-configure.log; return 1; }
  cmake --build --preset fuzz && ctest --preset fuzz --timeout 600
}

shifted_clocks() {  # the native suites again under shifted clocks, in random order
  # Each moment is a zone ("" the machine's) and a local time to start at. The clock is shifted
  # by an offset (libfaketime), so every process of a run (ctest, the tests, the private HylaFAX
  # servers its fixtures start) reads the same clock, which goes on from there; steady clocks
  # stay real, for the tests' bounded waits and ctest's timeouts. No shared memory: the
  # servers, ended by their pids, would leave theirs behind in /dev/shm.
  local moments=(
    "|$(date +%F) 23:59:30"             # just before midnight, today
    "|2028-02-28 23:59:50"              # across midnight, into a leap day
    "|2027-12-31 23:59:40"              # New Year's Eve
    "Europe/Berlin|2027-03-28 01:59:00" # the clocks go forward at 02:00
  )
  # libfaketime leaves a semaphore and a memory object in /dev/shm, named after the process id,
  # for each process ended by a signal (the servers); the faketime of a later run whose process
  # id is one of those refuses to start ("sem_open: File exists"). What a run left is removed
  # after it: only names that were not there before this step.
  local before
  before=$(ls /dev/shm 2>/dev/null | sort)
  local moment zone start failed=0 name
  for moment in "${moments[@]}"; do
    zone=${moment%%|*} start=${moment#*|}
    (
      if [[ -n $zone ]]; then export TZ=$zone; fi
      offset=$(($(date -d "$start" +%s) - $(date +%s)))
      echo "--- $start ${zone:-(local)}: the clock shifted by ${offset} s"
      cd build/native &&
        FAKETIME_DISABLE_SHM=1 faketime --exclude-monotonic -f "$(printf '%+d' "$offset")" \
          ctest --schedule-random -j4 --timeout 300 --output-on-failure --label-exclude fax_line
    ) || failed=1
    for name in $(comm -13 <(echo "$before") <(ls /dev/shm 2>/dev/null | sort) |
      grep -E '^(sem\.)?faketime_(sem|shm)_[0-9]+$'); do
      rm -f "/dev/shm/$name"
    done
  done
  return $failed
}

consumer() {  # the consumer project by add_subdirectory and by find_package in the Linux tarball
  local b=build/consumer
  rm -rf "$b" && mkdir -p "$b"
  cmake -S tests/consumer -B "$b/subdirectory" -G Ninja -DFAXBRIDGE_USE=subdirectory \
    -DFAXBRIDGE_SOURCE_DIR="$root" >"$b/subdirectory.log" 2>&1 &&
    cmake --build "$b/subdirectory" >>"$b/subdirectory.log" 2>&1 &&
    "$b/subdirectory/consumer" && "$b/subdirectory/consumer_send_test" ||
    { cat "$b/subdirectory.log"; return 1; }
  cmake -S . -B "$b/faxbridge" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFAXBRIDGE_BUILD_TESTS=OFF \
    -DFAXBRIDGE_BUILD_APPS=ON -DFAXBRIDGE_BUILD_BENCHMARKS=OFF -DFAXBRIDGE_BUILD_DOCS=ON \
    >"$b/tarball.log" 2>&1 &&
    cmake --build "$b/faxbridge" >>"$b/tarball.log" 2>&1 &&
    unpack_package "$b/faxbridge" "$b/unpacked" >>"$b/tarball.log" 2>&1 ||
    { cat "$b/tarball.log"; return 1; }
  local unpacked=("$root/$b/unpacked"/faxbridge-*)
  cmake -S tests/consumer -B "$b/package" -G Ninja -DFAXBRIDGE_USE=package \
    -DCMAKE_PREFIX_PATH="${unpacked[0]}" >"$b/package.log" 2>&1 &&
    cmake --build "$b/package" >>"$b/package.log" 2>&1 &&
    "$b/package/consumer" && "$b/package/consumer_send_test" ||
    { cat "$b/package.log"; return 1; }
  package_contents "${unpacked[0]}" "$b"
}

package_contents() {  # package_contents UNPACKED SCRATCH: what the Linux tarball holds besides
  local p=$1 scratch=$2 header failed=0
  # Public headers only: each in a layer's include/, none of private/, none Windows-only, every
  # public one there, and each compiles on its own against the package.
  local installed expected
  installed=$(cd "$p/include" && find . -name '*.h' | sed 's|^\./||' | sort)
  expected=$( (for layer in vcl vclx faxbridge winfax winfaxsim hylafax delivery; do
    (cd "$layer/include" && find . -name '*.h' -not -path '*/win32/*' | sed 's|^\./||')
  done; echo faxbridge/Version.h) | sort)
  if [[ "$installed" != "$expected" ]]; then
    echo "package: the installed headers are not the public ones:"
    diff <(echo "$expected") <(echo "$installed")
    failed=1
  fi
  for header in $installed; do
    if [[ "$header" == */win32/* ]] || compgen -G "*/private/$header" >/dev/null; then
      echo "package: $header is not public"
      failed=1
    fi
  done
  # shellcheck disable=SC2086
  printf '%s\n' $installed | xargs -P "$(nproc)" -I{} sh -c \
    'printf "#include <%s>\n" "$1" | g++ -std=c++20 -fsyntax-only -I"$2/include" -x c++ - ||
       { echo "package: <$1> does not compile on its own"; exit 1; }' _ {} "$p" || failed=1

  # pkg-config says what CMake says: each library's .pc file requires the .pc files of the
  # package's libraries its exported target links, and names the same system libraries.
  pc_matches_targets "$p" || failed=1

  # pkg-config: a one-file host built and run with nothing but the package's faxbridge.pc.
  local flags
  flags=$(PKG_CONFIG_PATH="$p/lib/pkgconfig" pkg-config --cflags --libs faxbridge) &&
    g++ -std=c++20 tests/consumer/pkg_config_host.cpp $flags -o "$scratch/pkg_config_host" &&
    [[ "$("$scratch/pkg_config_host")" == "$(PKG_CONFIG_PATH="$p/lib/pkgconfig" \
      pkg-config --modversion faxbridge)" ]] ||
    { echo "package: the pkg-config host failed (flags: ${flags:-none})"; failed=1; }

  # The delivery's .pc file with the component's and the stand-in's: the example that delivers
  # what the component hands the stand-in links from them alone, and its jobs reach a private
  # server's queue.
  local spool="$scratch/pc-hylafax" output
  flags=$(PKG_CONFIG_PATH="$p/lib/pkgconfig" pkg-config --cflags --libs faxbridge-delivery \
    faxbridge-winfaxsim faxbridge) &&
    g++ -std=c++20 examples/send_to_hylafax.cpp $flags -o "$scratch/send_to_hylafax" &&
    rm -rf "$spool" && chmod 755 "$scratch" &&
    bash scripts/hylafax-server.sh start "$spool" "$scratch/pc-hylafax.port" >/dev/null &&
    output=$("$scratch/send_to_hylafax" "127.0.0.1:$(cat "$scratch/pc-hylafax.port")") &&
    [[ $(grep -c ': job [0-9]' <<<"$output") == 2 &&
       $(find "$spool/sendq" -name 'q[0-9]*' | wc -l) == 2 ]] ||
    { echo "package: send_to_hylafax from the .pc files failed (${output:-no output})"
      failed=1; }
  bash scripts/hylafax-server.sh stop "$spool" 2>/dev/null || true

  # The manual pages: one for the command and for each subcommand its --help lists.
  local page names name
  for page in faxbridge.1 $(cd "$p/share/man/man1" 2>/dev/null && ls faxbridge-*.1); do
    (cd "$p/share/man/man1" && MANPAGER=cat MANWIDTH=100 man ./"$page" 2>&1) \
      >"$scratch/$page.txt" || { echo "package: man ./$page failed"; failed=1; continue; }
    grep -q '^SYNOPSIS' "$scratch/$page.txt" || { echo "package: $page has no SYNOPSIS"; failed=1; }
  done
  head -20 "$scratch/faxbridge.1.txt"
  names=$("$p/bin/faxbridge" --help | sed -n '/^Subcommands:/,/^$/s/^  \([a-z][a-z0-9-]*\) .*/\1/p')
  for name in $names; do
    [[ -f "$p/share/man/man1/faxbridge-$name.1" ]] ||
      { echo "package: no manual page for faxbridge $name"; failed=1; }
  done

  # The bash completion, offering the packaged command's subcommands.
  [[ "$(bash -c 'source "$1" && COMP_WORDS=("$2" in) COMP_CWORD=1 && _faxbridge &&
      echo "${COMPREPLY[*]}"' _ "$p/share/bash-completion/completions/faxbridge" \
      "$p/bin/faxbridge")" == "inspect inbox" ]] ||
    { echo "package: no bash completion of faxbridge (share/bash-completion/completions)"; failed=1; }

  # The API reference.
  [[ -f "$p/share/doc/faxbridge/html/index.html" ]] ||
    { echo "package: no API reference in share/doc/faxbridge/html"; failed=1; }
  return $failed
}

pc_matches_targets() {  # pc_matches_targets PREFIX: the .pc files against faxbridgeTargets.cmake
  local p=$1 targets=$1/lib/cmake/faxbridge/faxbridgeTargets.cmake failed=0 target pc own
  local cmake_says pc_says
  for target in $(sed -n 's/^add_library(faxbridge::\([a-z]*\) STATIC IMPORTED)$/\1/p' \
      "$targets"); do
    if [[ $target == faxbridge ]]; then pc=faxbridge own=-lfaxbridge; else
      pc=faxbridge-$target own=-lfaxbridge_$target; fi
    cmake_says=$(sed -n "/^set_target_properties(faxbridge::$target PROPERTIES/,/^)/{
        s/^ *INTERFACE_LINK_LIBRARIES \"\(.*\)\"\$/\1/p}" "$targets" | tr ';' '\n' |
      sed -e 's/^\\\$<LINK_ONLY:\(.*\)>$/\1/' -e 's/^faxbridge::faxbridge$/faxbridge/' \
        -e 's/^faxbridge::/faxbridge-/' -e 's/^Threads::Threads$/-pthread/' \
        -e '/^[-f]/!s/^/-l/' | sort)
    [[ -f "$p/lib/pkgconfig/$pc.pc" ]] ||
      { echo "package: no $pc.pc for faxbridge::$target"; failed=1; continue; }
    pc_says=$( (sed -n 's/^Requires: //p' "$p/lib/pkgconfig/$pc.pc" | tr ',' '\n' |
        awk 'NF {print $1}'
      sed -n 's/^Libs: //p' "$p/lib/pkgconfig/$pc.pc" | tr ' ' '\n' |
        grep -v -e '^-L' -e "^$own\$" -e '^$') | sort)
    if [[ "$cmake_says" != "$pc_says" ]]; then
      echo "package: $pc.pc is not what faxbridge::$target links:"
      diff <(echo "$cmake_says") <(echo "$pc_says")
      failed=1
    fi
  done
  return $failed
}

unpack_package() {  # unpack_package BUILD DIR: the build's release package (CPack), unpacked in DIR
  rm -rf "$1/packages" "$2" && mkdir -p "$2" &&
    (cd "$1" && cpack) &&
    local package=("$1"/packages/faxbridge-*) &&
    cmake -E chdir "$2" cmake -E tar xf "$root/${package[0]}"
}

windows_consumer() {  # windows_consumer PRESET TRIPLE: against the preset's zip, run under Wine
  local b=build/consumer-$1
  rm -rf "$b" && mkdir -p "$b"
  unpack_package "build/$1" "$b/unpacked" >"$b/zip.log" 2>&1 || { cat "$b/zip.log"; return 1; }
  local unpacked=("$root/$b/unpacked"/faxbridge-*)
  # As the README advises a cross build: the project's toolchain file, and faxbridge_DIR naming
  # the package's config folder (a toolchain file sets CMAKE_FIND_ROOT_PATH itself).
  cmake -S tests/consumer -B "$b/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-$2.cmake" \
    -Dfaxbridge_DIR="${unpacked[0]}/lib/cmake/faxbridge" >"$b/build.log" 2>&1 &&
    cmake --build "$b/build" >>"$b/build.log" 2>&1 || { cat "$b/build.log"; return 1; }
  (cd "$b/build" && wine ./consumer.exe && wine ./consumer_send_test.exe) || return 1
  pc_matches_targets "${unpacked[0]}" || return 1
  # The one-file host again, through the zip's faxbridge.pc (its Windows system libraries).
  local flags
  flags=$(PKG_CONFIG_PATH="${unpacked[0]}/lib/pkgconfig" pkg-config --cflags --libs faxbridge) &&
    "$2-g++-posix" -std=c++20 -static tests/consumer/pkg_config_host.cpp $flags \
      -o "$b/pkg_config_host.exe" && wine "$b/pkg_config_host.exe"
}

installer() {  # installer PRESET: the preset's zip as .msi packages, under Wine
  local b=build/installer-$1
  rm -rf "$b" && mkdir -p "$b"
  unpack_package "build/$1" "$b/unpacked" >"$b/zip.log" 2>&1 || { cat "$b/zip.log"; return 1; }
  local unpacked=("$root/$b/unpacked"/faxbridge-*)
  bash tests/installer/msi-test.sh "${unpacked[0]}" "$1" "$root/$b"
}

source scripts/wine.sh

mkdir -p build
bash scripts/setup.sh || { echo "setup: FAILED"; exit 1; }
step formatting formatting
line_tests_pid=
step native native
step shifted-clocks shifted_clocks
step docs cmake --build --preset native --target docs
step native-asan preset native-asan
step fuzz fuzz
step consumer consumer
step line line_tests
if start_wine win32 "$root/build/win32/wineprefix" build/wine-win32; then
  step win32 preset win32
  step consumer-win32 windows_consumer win32 i686-w64-mingw32
  step installer-win32 installer win32
else
  failed+=("wine-win32")
fi
stop_wine
# A 64-bit prefix, which runs the 32-bit winfaxsim.exe of the win32 build too.
if start_wine win64 "$root/build/win64/wineprefix" build/wine-win64; then
  step win64 preset win64 -DFAXBRIDGE_WIN32_BUILD_DIR="$root/build/win32"
  step consumer-win64 windows_consumer win64 x86_64-w64-mingw32
  step installer-win64 installer win64
else
  failed+=("wine-win64")
fi
stop_wine

if [[ ${#failed[@]} -gt 0 ]]; then
  echo "FAILED: ${failed[*]}"
  exit 1
fi
echo "All tests passed."
