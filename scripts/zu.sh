#!/usr/bin/env bash
# Sets the machine up for the project and then runs the program or the tests.
#   bash scripts/zu.sh run     install what is missing, build, start the program
#   bash scripts/zu.sh test    install what is missing, build, run every test
#   bash scripts/zu.sh fuzz [seconds]
#                              build the fuzz targets with clang (in build-fuzz/)
#                              and run each for that long (default 60) on its
#                              committed seed corpus; fails when one crashes
#   bash scripts/zu.sh package install what is missing, build, pack the Debian
#                              package build/package/zu_<version>_<arch>.deb
# Safe to run again: packages already present are not touched, and the build
# only recompiles what changed.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${ZU_BUILD_DIR:-$here/build}"
mode="${1:-run}"

install_missing_packages() {
  local wanted missing=()
  wanted=$(grep -v -E '^\s*(#|$)' "$here/scripts/debian-packages.txt")
  for p in $wanted; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "zu: installing ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
  fi
}

configure_and_build() {
  local launcher=()
  if command -v ccache >/dev/null; then
    export CCACHE_BASEDIR="$here" CCACHE_NOHASHDIR=1
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  fi
  if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${ZU_BUILD_TYPE:-RelWithDebInfo}" "${launcher[@]}" ${ZU_CMAKE_ARGS:-}
  fi
  cmake --build "$build" -j"$(nproc)"
}

# The libFuzzer targets: their own build with clang, then each target runs
# for the given time. New inputs go to a scratch folder; the committed seed
# corpus is only read. A crash, leak or time-out fails the run and leaves the
# input in build-fuzz/artifacts/.
run_fuzzers() {
  local seconds="${1:-60}" fbuild="${ZU_FUZZ_BUILD_DIR:-$here/build-fuzz}" launcher=() failed=0
  if command -v ccache >/dev/null; then
    export CCACHE_BASEDIR="$here" CCACHE_NOHASHDIR=1
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  fi
  if [ ! -f "$fbuild/build.ninja" ]; then
    CC=clang CXX=clang++ cmake -S "$here" -B "$fbuild" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DZU_FUZZ=ON "${launcher[@]}"
  fi
  cmake --build "$fbuild" -j"$(nproc)"
  mkdir -p "$fbuild/artifacts"
  while IFS=$'\t' read -r name corpus; do
    [ -n "$name" ] || continue
    local scratch log
    scratch=$(mktemp -d)
    log="$fbuild/artifacts/$name.log"
    echo "zu: fuzzing $name for ${seconds}s"
    if "$fbuild/bin/$name" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
         -artifact_prefix="$fbuild/artifacts/$name-" "$scratch" "$corpus" >"$log" 2>&1; then
      echo "zu: $name: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$') inputs, no fault"
    else
      echo "zu: $name FAILED; the end of its log ($log):"
      tail -n 40 "$log"
      failed=1
    fi
    rm -rf "$scratch"
  done <"$fbuild/fuzzers.txt"
  return $failed
}

if [ "$mode" = fuzz ]; then
  install_missing_packages
  run_fuzzers "${2:-60}"
  exit $?
fi

# Chromium inside Qt WebEngine refuses to start as root unless its sandbox is off.
[ "$(id -u)" -ne 0 ] || export QTWEBENGINE_DISABLE_SANDBOX=1

install_missing_packages
configure_and_build

case "$mode" in
  run)
    if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
      echo "zu: no display found; starting the program under a virtual X server (xvfb-run)"
      exec xvfb-run -a -s "-screen 0 1280x800x24" "$build/bin/ZuZIvi"
    fi
    exec "$build/bin/ZuZIvi"
    ;;
  test)
    export QT_QPA_PLATFORM=offscreen
    ctest --test-dir "$build" --output-on-failure -j"$(nproc)" ${ZU_CTEST_ARGS:-}
    ;;
  package)
    # Stripped programs; dependencies from the libraries they link (dpkg-shlibdeps).
    cpack --config "$build/CPackConfig.cmake" -B "$build/package"
    ls -l "$build"/package/zu_*.deb
    ;;
  *)
    echo "usage: bash scripts/zu.sh run|test|package|fuzz [seconds]" >&2
    exit 2
    ;;
esac
