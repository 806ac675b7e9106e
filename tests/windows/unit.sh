#!/usr/bin/env bash
# The engine's unit tests, built with mingw-w64, under Wine.
. "$(dirname "$0")/common.sh"
"$WINE" "$BUILD/chromasweep_tests.exe" --gtest_brief=1 || fail "the unit tests failed under Wine"
