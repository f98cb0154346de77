#!/usr/bin/env bash
# The program as a Debian user gets it: installed under /usr, started from its
# desktop entry, in a program folder the user may not write.
#   install_test.sh staging  BUILD SOURCE   a DESTDIR install holds exactly the
#                                           expected files; the desktop entry and
#                                           the metainfo pass their validators
#   install_test.sh as-user  BUILD SOURCE PROBE
#                                           the installed program, run by an
#                                           unprivileged user, writes its pages in
#                                           the user's runtime folder, names a baby
#                                           with the built-in service and writes
#                                           nothing beside itself (root only)
#   install_test.sh package  BUILD SOURCE   CPack builds the .deb; it holds the
#                                           expected files and its control file
#                                           lists the run-time libraries
set -euo pipefail

mode=$1 build=$2 source=$3
expected="$source/tests/app/installed_files.txt"
app_id=example.zuzivi.ZuZIvi
work=$(mktemp -d /tmp/zu-install-XXXXXX)
chmod 755 "$work"
group=""
cleanup() {
  # The user's program and the engine's helper processes, as one process group.
  [ -z "$group" ] || kill -KILL -- "-$group" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

expected_files() { grep -v -E '^\s*(#|$)' "$expected" | sort; }

stage() {
  DESTDIR="$work/stage" cmake --install "$build" --prefix /usr >/dev/null
}

check_files() {  # $1: "what", stdin: the list of files it holds
  local got
  got=$(sort)
  if [ "$got" != "$(expected_files)" ]; then
    diff <(expected_files) <(echo "$got") >&2 || true
    fail "$1 does not hold exactly the expected files"
  fi
}

case "$mode" in
staging)
  stage
  (cd "$work/stage" && find . -type f -o -type l | sed 's|^\./||') | check_files "the staging install"
  desktop-file-validate "$work/stage/usr/share/applications/$app_id.desktop" || fail "desktop-file-validate"
  appstreamcli validate --no-net "$work/stage/usr/share/metainfo/$app_id.metainfo.xml" || fail "appstreamcli validate"
  # Nothing of the build tree is looked up at run time.
  for program in ZuZIvi zu-naming-service; do
    if readelf -d "$work/stage/usr/bin/$program" | grep -q -E 'RPATH|RUNPATH'; then
      fail "$program carries a library search path"
    fi
  done
  echo "staging install and validators: ok"
  ;;

as-user)
  probe=$4
  if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: starting the program as another user needs root"
    exit 77
  fi
  user=zu-install-test
  id -u "$user" >/dev/null 2>&1 ||
    useradd --system --no-create-home --shell /usr/sbin/nologin "$user" 2>/dev/null ||
    id -u "$user" >/dev/null  # another run may have made it meanwhile
  stage
  # The probe runs the program's start-up and a naming run from the installed
  # folder, as the program file itself would.
  install -m 755 "$probe" "$work/stage/usr/bin/zu_shell_probe"
  bin="$work/stage/usr/bin"
  home="$work/home"
  mkdir -p "$home/runtime"
  chown -R "$user:" "$home"
  chmod 700 "$home/runtime"
  setpriv --reuid="$user" --regid="$user" --clear-groups -- test ! -w "$bin" ||
    fail "the user may write the program folder"
  before=$(find "$work/stage" -printf '%p %s %T@ %m\n' | sort)

  set -m  # every program started below runs in a process group of its own
  as_user() {
    env -i PATH="$bin:/usr/bin:/bin" HOME="$home" LANG=C.UTF-8 \
      XDG_RUNTIME_DIR="$home/runtime" XDG_CONFIG_HOME="$home/config" \
      QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 \
      QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu --no-sandbox --disable-background-networking" \
      setpriv --reuid="$user" --regid="$user" --clear-groups -- "$@"
  }
  pages="$home/runtime/ZuZIvi/temp"

  # 1. The program as its desktop entry starts it.
  exec_line=$(sed -n 's/^Exec=//p' "$work/stage/usr/share/applications/$app_id.desktop")
  as_user $exec_line >"$work/program.log" 2>&1 &
  group=$!
  for _ in $(seq 1 600); do
    [ -f "$pages/liebiao.html" ] && [ -f "$pages/xingmingfengxi.htm" ] && [ -f "$pages/gongsiquming.htm" ] && break
    kill -0 "$group" 2>/dev/null || { cat "$work/program.log" >&2; fail "the program ended early"; }
    sleep 0.1
  done
  [ -f "$pages/gongsiquming.htm" ] || { cat "$work/program.log" >&2; fail "no blank pages in $pages"; }
  sleep 1  # the first activation goes on to the updater file and the update check
  kill -KILL -- "-$group"
  wait "$group" 2>/dev/null || true
  group=""
  [ "$(stat -c %U "$pages/liebiao.html")" = "$user" ] || fail "the pages are not the user's"

  # 2. A naming run with the built-in service.
  as_user timeout 120 zu_shell_probe run >"$work/probe.log" 2>"$work/probe.err" || {
    cat "$work/probe.log" "$work/probe.err" >&2; fail "the naming run did not finish"; }
  for pane in 超文本浏览框1 超文本浏览框2 超文本浏览框3 超文本浏览框4 超文本浏览框5; do
    grep -q -x "$pane=$pages/.*" "$work/probe.log" || { cat "$work/probe.log" >&2; fail "$pane does not show a page of $pages"; }
  done
  grep -q -x "listed=$pages/liebiao.html" "$work/probe.log" || fail "the list pane shows no list page"
  names=$(grep -c 'target="_blank"' "$pages/liebiao.html" || true)
  [ "$names" -ge 10 ] || fail "the list page holds $names names"

  # 3. Nothing beside the program, and no updater anywhere.
  after=$(find "$work/stage" -printf '%p %s %T@ %m\n' | sort)
  [ "$before" = "$after" ] || { diff <(echo "$before") <(echo "$after") >&2; fail "the install changed"; }
  ! find "$home" -name LiveUpdate | grep -q . || fail "an updater file was written"
  echo "installed program as $user: pages in $pages, $names names listed, install untouched"
  ;;

package)
  cpack --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 || {
    cat "$work/cpack.log" >&2; fail "cpack"; }
  deb=$(ls "$work"/package/zu_*.deb)
  dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' | check_files "the package"
  [ "$(dpkg-deb -f "$deb" Package)" = zu ] || fail "package name"
  depends=$(dpkg-deb -f "$deb" Depends)
  for library in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6webenginewidgets6 \
                 libqt6webenginecore6 libcurl4 libespeak-ng1 espeak-ng-data qt6-translations-l10n fonts-noto-cjk; do
    [[ ", $depends," == *", $library "* || ", $depends," == *", $library,"* ]] ||
      fail "Depends lacks $library: $depends"
  done
  echo "$(basename "$deb"): $(stat -c %s "$deb") bytes; Depends: $depends"
  ;;

*)
  echo "usage: install_test.sh staging|as-user|package BUILD SOURCE [PROBE]" >&2
  exit 2
  ;;
esac
