#!/usr/bin/env bash
# Checks the CTest file cmake/ZelTestSuites.cmake writes for a test program by running it, with
# a small googletest program of plain and parameterised suites, some of their tests disabled and
# some suites disabled whole: every other test runs, in a CTest test named after its suite, and
# no disabled test runs.
#
#   check_test_suites.sh SOURCE_FOLDER PROGRAM CMAKE CTEST
set -uo pipefail
source_folder=$1
program=$2
cmake=$3
ctest=$4
source "$(dirname "$0")/check_support.sh"

"$cmake" -DEXECUTABLE="$program" -DTARGET=fixture -DOUTPUT="$work/suites.cmake" \
    -DWORKING_DIRECTORY="$work" -DLABEL=headless -DTIMEOUT=60 \
    -P "$source_folder/cmake/ZelTestSuites.cmake" || fail "the CTest file not written"
printf 'include("%s")\n' "$work/suites.cmake" >"$work/CTestTestfile.cmake"

# The CTest tests are the suites with a test that runs, no other.
"$ctest" --test-dir "$work" -N >"$work/listed"
names=$(sed -n 's/^ *Test *#[0-9]*: //p' "$work/listed" | sort | paste -sd' ')
[[ "$names" == "Cases/Values Plain" ]] || fail "tests listed: $names"

"$ctest" --test-dir "$work" -V >"$work/ran" 2>&1 || fail "the tests failed"$'\n'"$(cat "$work/ran")"
ran=$(grep -o 'ran [^ ]*$' "$work/ran" | sort | paste -sd' ')
[[ "$ran" == "ran Cases/Values.Runs/0 ran Cases/Values.Runs/1 ran Plain.Runs" ]] ||
    fail "tests ran: $ran"

finish "every enabled test ran, no disabled one"
