#!/usr/bin/env bash
# Checks the CTest file cmake/ZelTestSuites.cmake writes for a test program by running it, with
# a small googletest program of plain and parameterised suites, some of their tests disabled and
# some suites disabled whole: every other test runs, in a CTest test named after its suite, and
# no disabled test runs. Some of the program's tests skip: a suite whose every test skipped is
# reported as skipped, one with a test that passed as passed, one with a test that failed as
# failed.
#
#   check_test_suites.sh SOURCE_FOLDER PROGRAM CMAKE CTEST SKIPPED_STATUS
set -uo pipefail
source_folder=$1
program=$2
cmake=$3
ctest=$4
skipped_status=$5
source "$(dirname "$0")/check_support.sh"

"$cmake" -DEXECUTABLE="$program" -DTARGET=fixture -DOUTPUT="$work/suites.cmake" \
    -DWORKING_DIRECTORY="$work" -DLABEL=headless -DTIMEOUT=60 -DSKIPPED_STATUS="$skipped_status" \
    -P "$source_folder/cmake/ZelTestSuites.cmake" || fail "the CTest file not written"
printf 'include("%s")\n' "$work/suites.cmake" >"$work/CTestTestfile.cmake"

# The CTest tests are the suites with a test that runs, no other.
"$ctest" --test-dir "$work" -N >"$work/listed"
names=$(sed -n 's/^ *Test *#[0-9]*: //p' "$work/listed" | sort | paste -sd' ')
[[ "$names" == "Cases/Values Missing Partly Plain SkippedAndFailed" ]] ||
    fail "tests listed: $names"

# One suite fails (a test of it fails beside the one skipped): CTest's status says so.
"$ctest" --test-dir "$work" -V >"$work/ran" 2>&1 && fail "no test failed"$'\n'"$(cat "$work/ran")"
ran=$(grep -o 'ran [^ ]*$' "$work/ran" | sort | paste -sd' ')
[[ "$ran" == "ran Cases/Values.Runs/0 ran Cases/Values.Runs/1 ran Partly.Runs ran Plain.Runs ran SkippedAndFailed.Fails" ]] ||
    fail "tests ran: $ran"

# Each suite's result as CTest reports it ("1/5 Test #3: Missing .....***Skipped   0.01 sec").
outcomes=$(sed -n 's/^ *[0-9]*\/[0-9]* Test *#[0-9]*: \([^ ]*\) \.*[ *]*\([A-Za-z]*\) .*/\1=\2/p' \
    "$work/ran" | sort | paste -sd' ')
[[ "$outcomes" == "Cases/Values=Passed Missing=Skipped Partly=Passed Plain=Passed SkippedAndFailed=Failed" ]] ||
    fail "results: $outcomes"$'\n'"$(cat "$work/ran")"

finish "every enabled test ran, no disabled one; a suite of skipped tests alone is reported skipped"
