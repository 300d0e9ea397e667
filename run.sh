#!/usr/bin/env bash
# Builds the program and starts it from an IGM directory.
#   ./run.sh              on a demo sandbox (demo/, made when missing)
#   ./run.sh <igm-dir>    on a real IGM directory: the program is copied there and run from it
set -euo pipefail
cd "$(dirname "$0")"
. scripts/packages
# shellcheck disable=SC2086
scripts/ensure-packages $BUILD_PACKAGES
. scripts/build-with-preset
build_with_preset default vazazizi >/dev/null
if [ $# -ge 1 ]; then
  igm=$1
else
  # Made afresh when missing, or when Auto Deletion took its GORVO.CFG.
  [ -f demo/igm/GORVO.CFG ] || scripts/make-demo-sandbox demo >/dev/null
  igm=demo/igm
fi
# The program keeps its directory's name for LORD's list, so it runs from the IGM's directory.
cp build/vazazizi "$igm/vazazizi"
cd "$igm"
exec ./vazazizi
