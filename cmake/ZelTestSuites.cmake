# Writes the CTest file that runs a test program one googletest suite per process (see
# zel_test_suite in tests/CMakeLists.txt), after each build of the program:
#
#   cmake -DEXECUTABLE=<program> -DTARGET=<name> -DOUTPUT=<file> -DWORKING_DIRECTORY=<folder>
#         -DLABEL=<label> -DTIMEOUT=<seconds> -DSKIPPED_STATUS=<status> -P ZelTestSuites.cmake
#
# Each suite (a fixture, or a parameterised suite with its instantiation, "Cases/EntrySearch")
# becomes a test of that name running "--gtest_filter=<suite>.*". A disabled test (below) is
# listed but never run, as when googletest runs the program whole, and a suite with no other test
# is left out. Its COST is the number of its tests that run, so that a first run, which has no
# timings yet, starts the larger suites first. The list of the suites' names is left in
# <name>_TESTS, for the properties the suite's other CTest file sets on all of them. A suite's
# process that ends with SKIPPED_STATUS (every test of the suite skipped) is reported as skipped.
cmake_minimum_required(VERSION 3.20)
if(NOT SKIPPED_STATUS MATCHES "^[0-9]+$")
    message(FATAL_ERROR "SKIPPED_STATUS must name the status of a program whose tests all skipped")
endif()
execute_process(COMMAND "${EXECUTABLE}" --gtest_list_tests
    WORKING_DIRECTORY "${WORKING_DIRECTORY}"
    OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result TIMEOUT 60)
if(NOT result EQUAL 0)
    message(FATAL_ERROR
            "Listing the tests of ${EXECUTABLE} failed (${result}):\n${listing}${errors}")
endif()
if(listing MATCHES ";")
    message(FATAL_ERROR "A test name of ${EXECUTABLE} holds a semicolon, which CTest cannot name")
endif()

# The listing names a suite on a line of its own ending in a dot (a parameterised suite's line
# may go on with "  # TypeParam = ..."), then each of its tests on an indented line. A suite or
# a test is disabled, as googletest decides, when its name starts with DISABLED_ or holds
# "/DISABLED_" (a parameterised suite's "<instantiation>/<suite>", a test's "<name>/<value>").
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
set(suite "")
foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #]+)\\.( +#.*)?$")
        set(suite "${CMAKE_MATCH_1}")
        if(suite MATCHES "(^|/)DISABLED_")
            set(suite "")
        elseif(NOT suite IN_LIST suites)
            set("tests_of_${suite}" 0)
        endif()
    elseif(line MATCHES "^  [^ ]" AND NOT suite STREQUAL "")
        if(NOT line MATCHES "^  ([^ ]*/)?DISABLED_")
            math(EXPR "tests_of_${suite}" "${tests_of_${suite}} + 1")
            if(NOT suite IN_LIST suites)
                list(APPEND suites "${suite}")
            endif()
        endif()
    endif()
endforeach()
if(NOT suites)
    message(FATAL_ERROR "${EXECUTABLE} lists no test that runs:\n${listing}${errors}")
endif()

set(text "# Made by the build from the tests ${TARGET} lists.\n")
foreach(suite IN LISTS suites)
    string(APPEND text
        "add_test([==[${suite}]==] \"${EXECUTABLE}\" [==[--gtest_filter=${suite}.*]==])\n"
        "set_tests_properties([==[${suite}]==] PROPERTIES "
        "WORKING_DIRECTORY \"${WORKING_DIRECTORY}\" LABELS \"${LABEL}\" TIMEOUT ${TIMEOUT} "
        "COST ${tests_of_${suite}} SKIP_RETURN_CODE ${SKIPPED_STATUS})\n")
endforeach()
list(JOIN suites "]==] [==[" names)
file(WRITE "${OUTPUT}" "${text}set(${TARGET}_TESTS [==[${names}]==])\n")
