#!/usr/bin/env bash
# Builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/packages
# shellcheck disable=SC2086
scripts/ensure-packages $BUILD_PACKAGES
cmake --preset default >/dev/null
cmake --build --preset default --target vazazizi >/dev/null
exec build/vazazizi
