#!/usr/bin/env bash
# Builds the program and runs every test. `./test.sh asan` does the same under
# AddressSanitizer and UndefinedBehaviorSanitizer. Ends with the tests that were skipped and why.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/packages
# shellcheck disable=SC2086
scripts/ensure-packages $BUILD_PACKAGES $TEST_PACKAGES
preset=${1:-default}
. scripts/build-with-preset
# A test package CMake cannot find stops the run here, naming it, rather than leaving tests out.
configure_preset "$preset" -DVZ_REQUIRE_TEST_PACKAGES=ON
build_with_preset "$preset"
report=$(mktemp)
trap 'rm -f "$report"' EXIT
status=0
test_with_preset "$preset" --output-junit "$report" || status=$?
scripts/skipped-tests "$report"
exit "$status"
