#!/usr/bin/env bash
# Builds the program and runs every test. `./test.sh asan` does the same under
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/packages
# shellcheck disable=SC2086
scripts/ensure-packages $BUILD_PACKAGES $TEST_PACKAGES
preset=${1:-default}
. scripts/build-with-preset
build_with_preset "$preset"
test_with_preset "$preset"
