#!/usr/bin/env bash
# Checks the build scripts without building anything: scripts/play, scripts/test, scripts/fuzz
# and scripts/bench run from a copy of the repository's scripts, with scripts/deps and the commands
# they start (cmake, xvfb-run, nproc, the fuzz targets, the game, the benchmarks) replaced by stand-ins that
# record how they were called. Each script must print its stage headers in order and pass the
# job limit (ZEL_JOBS, else the core count) to every stage; scripts/test must count the tests its
# last run ran and those skipped, with why; scripts/fuzz must refuse an unknown target before anything runs; an interrupted
# scripts/test (SIGTERM to it, or SIGINT to its process group as Ctrl+C sends it) must leave
# nothing it started running.
#
#   check_scripts.sh SOURCE_FOLDER
set -uo pipefail
source_folder=$1
source "$(dirname "$0")/check_support.sh"

for script in "$source_folder"/scripts/*; do
    [[ "$script" == *.txt ]] && continue
    bash -n "$script" || fail "bash -n $script"
done

# The copy: the real scripts and the fuzz target list, a deps that installs nothing.
tree=$work/tree
mkdir -p "$tree/scripts" "$tree/fuzz" "$work/bin"
cp "$source_folder"/scripts/{play,test,fuzz,bench,xdisplays,sanitizer-build,folder-check} "$tree/scripts/"
cp "$source_folder/fuzz/CMakeLists.txt" "$tree/fuzz/"
printf '#!/usr/bin/env bash\necho "deps ran"\n' >"$tree/scripts/deps"
chmod +x "$tree/scripts/deps"

# Stand-ins on the PATH. cmake records its arguments and lays out what a build would leave:
# the sanitizer build's fuzz target list and one target, the release build's game, the
# benchmarks. With STANDIN_HANG set, a build hangs instead, with a child of its own, after
# writing both process ids to that file.
calls=$work/calls
cat >"$work/bin/cmake" <<EOF
#!/usr/bin/env bash
echo "cmake \$*" >>"$calls"
if [[ -n "\${STANDIN_HANG:-}" && "\$1" == --build ]]; then
    sleep 1000 &
    echo "\$! \$\$" >>"\$STANDIN_HANG"
    wait
fi
while ((\$# > 0)); do
    [[ "\$1" == -B ]] && mkdir -p "\$2"
    shift
done
set -- \$(tail -n 1 "$calls" | cut -d' ' -f2-)
if [[ "\$1" == --build && "\$2" == build/test ]]; then
    mkdir -p "\$2/fuzz"
    echo field_list >"\$2/fuzz/targets.txt"
    printf '#!/usr/bin/env bash\necho "stat::number_of_executed_units: 7"\n' >"\$2/fuzz/fuzz_field_list"
    chmod +x "\$2/fuzz/fuzz_field_list"
fi
if [[ "\$1" == --build && "\$2" == build/release ]]; then
    mkdir -p build/release/dist/zelvane101
    printf '#!/usr/bin/env bash\necho "zelvane \$*" >>"$calls"\n' >build/release/dist/zelvane101/zelvane
    chmod +x build/release/dist/zelvane101/zelvane
fi
if [[ "\$1" == --build && "\$2" == build/bench ]]; then
    mkdir -p build/bench/bench
    for program in craft_bench startup_bench world_frames slow_home; do
        printf '#!/usr/bin/env bash\necho "%s \$*" >>"$calls"\n' \$program >build/bench/bench/\$program
        chmod +x build/bench/bench/\$program
    done
fi
EOF
printf '#!/usr/bin/env bash\necho "xvfb-run $*" >>"%s"\n' "$calls" >"$work/bin/xvfb-run"
printf '#!/usr/bin/env bash\necho 5\n' >"$work/bin/nproc"
chmod +x "$work/bin"/*
export PATH="$work/bin:$PATH"

# Runs a script of the copy: "status", "out", "err" and "calls" describe the run.
run() {
    rm -f "$calls"
    touch "$calls"
    "$@" >"$work/out" 2>"$work/err" </dev/null
    status=$?
}
headers() { grep '^== ' "$work/out"; }
expect_headers() {
    local expected=$1 what=$2
    if [[ "$(headers)" != "$expected" ]]; then
        fail "$what: stage headers"
        printf 'expected:\n%s\ngot:\n%s\n' "$expected" "$(headers)" >&2
    fi
}
expect_call() {
    grep -qF -- "$1" "$calls" || fail "$2: no call '$1' in: $(cat "$calls")"
}

# An unknown fuzz target: refused with the list of targets, status 2, before any stage.
run env ZEL_JOBS=3 "$tree/scripts/fuzz" 1 field_list nosuch
[[ $status == 2 ]] || fail "fuzz nosuch: status $status"
grep -qx 'scripts/fuzz: no such target: nosuch' "$work/err" || fail "fuzz nosuch: $(cat "$work/err")"
grep -q '^targets: .*field_list.*craft_model' "$work/err" || fail "fuzz nosuch: no target list"
[[ -z "$(headers)" && ! -s "$calls" ]] || fail "fuzz nosuch: a stage ran"

# A copy in a folder whose path CMake cannot carry: each build script refuses it by name, status
# 2, before any stage; a path with a space is built.
odd="$work/odd;folder"
mkdir -p "$odd"
cp -r "$tree/scripts" "$tree/fuzz" "$odd/"
for script in play test fuzz bench; do
    run "$odd/scripts/$script"
    [[ $status == 2 ]] || fail "$script in $odd: status $status"
    grep -qF "scripts/$script: cannot build in the folder \"$odd\":" "$work/err" ||
        fail "$script in $odd: $(cat "$work/err")"
    [[ -z "$(headers)" && ! -s "$calls" ]] || fail "$script in $odd: a stage ran"
done
spaced="$work/with space"
mkdir -p "$spaced"
cp -r "$tree/scripts" "$tree/fuzz" "$spaced/"
run env ZEL_JOBS=3 "$spaced/scripts/test" -R Nothing
[[ $status == 0 ]] || fail "test in $spaced: status $status: $(cat "$work/err")"

# scripts/test with a job limit: every stage and every build at 3 jobs, the tests at 2; the
# sanitizer build (clang, with the fuzz targets) runs every test and serves the fuzz stage; the
# optimised build compiles everything with warnings as errors and runs the tests labelled "optimised".
run env ZEL_JOBS=3 "$tree/scripts/test"
[[ $status == 0 ]] || fail "test: status $status: $(cat "$work/err")"
expect_headers "== install ==
== configure ==
== build (-j 3) ==
== test (-j 2) ==
== fuzz (-j 3) ==
== install ==
== configure ==
== build (-j 3) ==
== fuzz: 1 targets, 20s each, 3 at once ==
== optimised build, warnings as errors (-j 3) ==
== optimised test (-j 2) ==" "test with ZEL_JOBS=3"
expect_call "build/test -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14" "test"
expect_call "-DZEL_SANITIZE=ON -DZEL_FUZZ=ON -DZEL_TESTS=ON" "test"
expect_call "cmake --build build/test -j 3" "test"
expect_call "ctest --test-dir build/test --output-on-failure -j 2" "test"
expect_call "build/release-check -DCMAKE_BUILD_TYPE=RelWithDebInfo" "test"
expect_call "-DZEL_TESTS=ON -DZEL_WERROR=ON" "test"
expect_call "cmake --build build/release-check -j 3" "test"
expect_call "ctest --test-dir build/release-check --output-on-failure -j 2 -L optimised" "test"
expect_call "cmake --build build/test -j 3 --target zel_fuzzers" "test"
grep -q '^fuzz: field_list: no finding in 20s (7 inputs)' "$work/out" || fail "test: fuzz report"
grep -q '^-- optimised test (-j 2): [0-9]* s, [0-9.]* CPU-min$' "$work/out" ||
    fail "test: no time of the last stage: $(cat "$work/out")"
grep -q '^-- scripts/test: [0-9]* s, [0-9.]* CPU-min$' "$work/out" || fail "test: no total time"

# Without a limit: the core count; the builds at three quarters of it, the tests at a quarter,
# at least two. After the tests, the count of googletest's tests the last run ran, from the last
# summary line of each test's output (the first entry's output holds a child's summary before its
# own), a script counting as one; then the count of those skipped, from the list under that
# line, with each reason, how many and which (a child's skipped test is not the test's; a reason
# of two lines is one; a case's trace is no part of it).
mkdir -p "$tree/build/test/Testing/Temporary"
cat >"$tree/build/test/Testing/Temporary/LastTest.log" <<'EOF'
Start testing: Dec 16 23:22 UTC
1/3 Testing: Calendar
1/3 Test: Calendar
Output:
[ RUN      ] Child.Skips
child.cpp:3: Skipped
a child's reason
[  SKIPPED ] Child.Skips (0 ms)
[==========] 3 tests from 1 test suite ran. (5 ms total)
[  PASSED  ] 2 tests.
[  SKIPPED ] 1 test, listed below:
[  SKIPPED ] Child.Skips
[ RUN      ] Calendar.NeedsAMount
Calendar.cpp:10: Skipped
this system refuses a mount
  (unshare: Operation not permitted)

[  SKIPPED ] Calendar.NeedsAMount (3 ms)
[ RUN      ] Calendar.Quiet
Calendar.cpp:20: Skipped

[  SKIPPED ] Calendar.Quiet (0 ms)
[==========] 12 tests from 1 test suite ran. (5 ms total)
[  PASSED  ] 10 tests.
[  SKIPPED ] 2 tests, listed below:
[  SKIPPED ] Calendar.NeedsAMount
[  SKIPPED ] Calendar.Quiet
Test Passed.
2/3 Testing: Scripts.StagesJobLimitAndUnknownFuzzTarget
2/3 Test: Scripts.StagesJobLimitAndUnknownFuzzTarget
Output:
Test Passed.
3/3 Testing: Mounts
3/3 Test: Mounts
Output:
[ RUN      ] Mounts.Tmpfs
Mounts.cpp:5: Skipped
this system refuses a mount (unshare: Operation not permitted)
Google Test trace:
Mounts.cpp:4: a tmpfs
[  SKIPPED ] Mounts.Tmpfs (1 ms)
[==========] 1 test from 1 test suite ran. (1 ms total)
[  PASSED  ] 0 tests.
[  SKIPPED ] 1 test, listed below:
[  SKIPPED ] Mounts.Tmpfs
Test Passed.
EOF
run env -u ZEL_JOBS "$tree/scripts/test" -R Nothing
[[ $status == 0 ]] || fail "test -R: status $status"
counts="-- 14 tests ran, in 3 test processes
-- 3 of them skipped:
--   2: this system refuses a mount (unshare: Operation not permitted) (Calendar.NeedsAMount, Mounts.Tmpfs)
--   1: no reason given (Calendar.Quiet)"
[[ "$(grep -A3 -- '^-- [0-9]* tests ran' "$work/out")" == "$counts" ]] ||
    fail "test -R: the count of the tests: $(cat "$work/out")"
expect_headers "== install ==
== configure ==
== build (-j 4) ==
== test (-j 2) ==" "test without ZEL_JOBS"
expect_call "ctest --test-dir build/test --output-on-failure -j 2 -R Nothing" "test -R"
grep -q "release-check" "$calls" && fail "test -R: the optimised build ran"

# Eight jobs: the builds at six, the tests at two, on one display; sixteen: the builds at twelve,
# the tests at four, on two displays.
run env ZEL_JOBS=8 "$tree/scripts/test" -R Nothing
expect_headers "== install ==
== configure ==
== build (-j 6) ==
== test (-j 2) ==" "test with ZEL_JOBS=8"
expect_call "cmake --build build/test -j 6" "test with ZEL_JOBS=8"
expect_call "ctest --test-dir build/test --output-on-failure -j 2 -R Nothing" "test with ZEL_JOBS=8"
expect_call "scripts/xdisplays 1 ctest" "test with ZEL_JOBS=8: one display for two test jobs"
run env ZEL_JOBS=16 "$tree/scripts/test" -R Nothing
expect_call "cmake --build build/test -j 12" "test with ZEL_JOBS=16"
expect_call "ctest --test-dir build/test --output-on-failure -j 4 -R Nothing" "test with ZEL_JOBS=16"
expect_call "scripts/xdisplays 2 ctest" "test with ZEL_JOBS=16: two displays for four test jobs"

# An interrupted scripts/test stops what it started: a build hangs with a child of its own, the
# script gets SIGTERM (as a service manager or CI sends it), or SIGINT to its process group (as
# Ctrl+C at a terminal sends it); it ends at once, and neither the build nor its child is left.
# Job control gives the script a process group of its own, with SIGINT not ignored.
set -m
gone() { # process id: whether it has ended (an unreaped zombie counts as ended)
    local state
    state=$(ps -o stat= -p "$1" 2>/dev/null) || return 0
    [[ "$state" == Z* ]]
}
for signal in TERM INT; do
    hung=$work/hung-$signal
    rm -f "$calls" "$hung"
    touch "$calls"
    STANDIN_HANG=$hung "$tree/scripts/test" >"$work/out" 2>"$work/err" </dev/null &
    script=$!
    for ((tries = 0; tries < 600; tries++)); do
        [[ -s "$hung" ]] && break
        sleep 0.1
    done
    if [[ ! -s "$hung" ]]; then
        fail "interrupt $signal: no build started: $(cat "$work/out" "$work/err")"
        kill -KILL -- "-$script" 2>/dev/null
        continue
    fi
    if [[ $signal == TERM ]]; then
        kill -TERM "$script"
    else
        kill -INT -- "-$script"
    fi
    for ((tries = 0; tries < 600; tries++)); do
        gone "$script" && break
        sleep 0.1
    done
    if gone "$script"; then
        wait "$script"
        status=$?
        [[ $status != 0 ]] || fail "interrupt $signal: status 0: $(cat "$work/out" "$work/err")"
    else
        fail "interrupt $signal: scripts/test still runs: $(cat "$work/out" "$work/err")"
        kill -KILL -- "-$script" 2>/dev/null
    fi
    for pid in $(cat "$hung"); do
        for ((tries = 0; tries < 50; tries++)); do
            gone "$pid" && break
            sleep 0.1
        done
        gone "$pid" || fail "interrupt $signal: process $pid of the build still runs"
        kill -KILL "$pid" 2>/dev/null
    done
done
set +m

# scripts/play: the game, its tools and data only, then the game with the arguments given.
run env ZEL_JOBS=2 "$tree/scripts/play" -windowed
[[ $status == 0 ]] || fail "play: status $status: $(cat "$work/err")"
expect_headers "== install ==
== configure ==
== build (-j 2) ==
== play ==" "play with ZEL_JOBS=2"
expect_call "-DZEL_TESTS=OFF" "play"
expect_call "cmake --build build/release -j 2" "play"
expect_call "zelvane -windowed" "play"

# scripts/bench: the benchmarks' build at the job limit, then every program with the arguments.
run env ZEL_JOBS=3 "$tree/scripts/bench" --benchmark_filter=Craft
[[ $status == 0 ]] || fail "bench: status $status: $(cat "$work/err")"
expect_headers "== install ==
== configure ==
== build (-j 3) ==
== craft step ==
== start-up and world entry ==
== world frames ==
== frames over a slow home ==" "bench with ZEL_JOBS=3"
expect_call "cmake --build build/bench -j 3 --target craft_bench startup_bench world_frames slow_home" "bench"
expect_call "craft_bench --benchmark_filter=Craft" "bench"
expect_call "startup_bench --benchmark_filter=Craft" "bench"
expect_call "world_frames --benchmark_filter=Craft" "bench"
expect_call "slow_home --benchmark_filter=Craft" "bench"
run env -u ZEL_JOBS "$tree/scripts/bench"
expect_call "cmake --build build/bench -j 5 --target" "bench without ZEL_JOBS"

finish "the scripts print their stages, honour ZEL_JOBS and refuse unknown fuzz targets"
