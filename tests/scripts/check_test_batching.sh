#!/usr/bin/env bash
# Checks that the test batching (cmake/ZelTestBatchFile.cmake) refuses a member it would compile
# otherwise than a file alone, naming the member's file and line, and takes the others: an
# #include under a condition (the batch includes every header at its top, whatever the
# condition), and a PrintTo or operator<< for a type the member does not declare (inside the
# member's namespace googletest no longer finds it). Each case is a small member of its own.
#
#   check_test_batching.sh SOURCE_FOLDER
set -uo pipefail
source_folder=$1
source "$(dirname "$0")/check_support.sh"

# name, the line refused (0: taken), the member's text (printf's escapes)
cases=(
    "include under #if|3|#include <string>\n#if defined(__linux__)\n#include <unistd.h>\n#endif\n"
    "include under #ifdef, past #else|4|#ifdef ZEL_NOTHING\n#define A 1\n#else\n#  include \"Other.h\"\n#endif\n"
    "include under #ifndef, after a closed #if|4|#if 1\n#endif\n#ifndef A\n #include <vector>\n#endif\n"
    "include after the condition|0|#if defined(__linux__)\n#define ON_LINUX 1\n#endif\n#include <string>\n"
    "PrintTo of a standard type|3|#include <string>\n\nvoid PrintTo(const std::string& text, std::ostream* out) {\n    *out << text;\n}\n"
    "PrintTo of a header's type|2|#include \"game/Zelvane.h\"\nvoid PrintTo(const Zelvane& game, std::ostream* out) {}\n"
    "operator<< of a header's type|3|#include <ostream>\nnamespace {\nstd::ostream& operator<<(std::ostream& out, const MassState& state) {\n    return out;\n}\n}\n"
    "operator<< over two lines|2|#include <ostream>\nstd::ostream &operator<<(std::ostream &out,\n                         const Vec2 &v) {\n    return out;\n}\n"
    "operator<< of an alias|3|#include <vector>\nusing Row = std::vector<int>;\nstd::ostream& operator<<(std::ostream& out, const Row& row);\n"
    "PrintTo of its own struct|0|struct Case {\n    const char* name;\n};\n\nvoid PrintTo(const Case& c, std::ostream* out) {\n    *out << c.name;\n}\n"
    "operator<< of its own enum|0|enum class Kind { A, B };\nstd::ostream& operator<<(std::ostream& out, Kind kind) {\n    return out;\n}\n"
    "a friend defined in its class|0|#include <string>\nstruct Row {\n    std::string name;\n    friend void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }\n    friend std::ostream& operator<<(std::ostream& out, const Row& row) { return out; }\n};\n"
    "googletest's printers called|0|#include <gtest/gtest.h>\nTEST(A, B) {\n    SCOPED_TRACE(testing::PrintToString(std::string(\"x\")));\n    std::cout << 1;\n}\n"
)

# Each case's member is batched after a plain one, as the second of two.
printf '#include <string>\n' >"$work/PlainTest.cpp"
printf '// beside its member\n' >"$work/Other.h"
for entry in "${cases[@]}"; do
    IFS='|' read -r name line text <<<"$entry"
    member=$work/CaseTest.cpp
    printf '%b' "$text" >"$member"
    rm -f "$work/batch.cpp"
    cmake -DOUTPUT="$work/batch.cpp" "-DMEMBERS=$work/PlainTest.cpp,$member" \
        -P "$source_folder/cmake/ZelTestBatchFile.cmake" >"$work/out" 2>&1
    status=$?
    if ((line == 0)); then
        ((status == 0)) || fail "$name: refused"$'\n'"$(cat "$work/out")"
        grep -q "namespace zel_batched_CaseTest" "$work/batch.cpp" 2>/dev/null ||
            fail "$name: no batch written"
    else
        ((status != 0)) || fail "$name: taken"
        grep -q "$member:$line: " "$work/out" ||
            fail "$name: line $line not named"$'\n'"$(cat "$work/out")"
        [[ ! -e "$work/batch.cpp" ]] || fail "$name: a batch written"
    fi
done

finish "every case as expected"
