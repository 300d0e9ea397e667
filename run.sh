#!/usr/bin/env bash
# Builds the program and starts it from an IGM directory:
#   ./run.sh [IGM_DIR] [OPTION]...
# IGM_DIR is the IGM's directory, the one that holds GORVO.CFG: a stripped copy of the program is
# put there and started from it. Without it, the program starts on a demo sandbox (demo/, made
# when missing). Every OPTION goes to the program: --help, --version, --drive X:=DIR, ...
set -euo pipefail
usage="usage: ./run.sh [IGM_DIR] [OPTION]..."
igm=""
if [ $# -ge 1 ] && [[ $1 != -* ]]; then
  # Checked before anything is installed or built. The program finds names in any case.
  if [ ! -d "$1" ]; then
    echo "run.sh: $1 is no directory ($usage)" >&2
    exit 2
  fi
  if [ -z "$(find -L "$1" -maxdepth 1 -iname GORVO.CFG -type f -print -quit 2>/dev/null)" ]; then
    echo "run.sh: $1 holds no GORVO.CFG, so it is no IGM's directory ($usage)" >&2
    exit 2
  fi
  if [ ! -w "$1" ]; then
    echo "run.sh: $1 is not writable, and the program is copied there ($usage)" >&2
    exit 2
  fi
  igm=$(cd "$1" && pwd)
  shift
fi
cd "$(dirname "$0")"
. scripts/packages
# shellcheck disable=SC2086
scripts/ensure-packages $BUILD_PACKAGES
. scripts/build-with-preset
# Only the program is built: the tests and their packages are left to ./test.sh.
[ -f build/CMakeCache.txt ] || echo "run.sh: configuring the build in build/" >&2
configure_preset default -DVZ_REQUIRE_TEST_PACKAGES=OFF
build_when_needed default vazazizi "run.sh: building the program, build/vazazizi"
if [ -z "$igm" ]; then
  # Made afresh when missing, or when Auto Deletion took its GORVO.CFG.
  [ -f demo/igm/GORVO.CFG ] || scripts/make-demo-sandbox demo >/dev/null
  igm=$PWD/demo/igm
fi
# The program keeps its directory's name for LORD's list, so it runs from the IGM's directory.
# The copy is stripped (0.3 MB): build/vazazizi keeps its debug information (5.4 MB) for a debugger.
install -s build/vazazizi "$igm/vazazizi"
cd "$igm"
exec ./vazazizi "$@"
