#!/usr/bin/env bash
# Checks the sanitizer options the suite sets for its test programs against the places a fresh
# clone may stand: a folder whose path holds a space, inside one the ordinary user cannot enter
# (root's 0700 home, a `mktemp -d` folder), with a test that drops to the ordinary user before
# its end, as the tests of refused permissions and threads do.
#
# Every file of the checkout the options name is copied to the same place under such a folder and
# the options are pointed at the copy, as they would read for a checkout there. The leak probe
# (leak_probe.c) then runs from inside that folder, becomes the ordinary user and leaks blocks
# that the suite's suppressions cover: the options must parse and the suppressions apply
# (status 0, no sanitizer's report). A second run leaks blocks that no suppression covers, and
# the leak checker must report them, so the first run's silence means something.
#
#   check_sanitizer_options.sh PROBE SOURCE_FOLDER NAME=VALUE...
# A NAME given more than once (the headless and the display suites' LSAN_OPTIONS) is tried with
# each of its values in a run of its own.
set -uo pipefail
probe=$(realpath "$1")
source_folder=$(realpath "$2")
shift 2
source "$(dirname "$0")/check_support.sh"

# The folders a clone may stand in, each inside one private to its owner: one with a space in
# its path, one without, so that either fault shows alone.
chmod 0700 "$work"

# An option value pointed at the copies of the checkout's files it names.
moved() { # option value (name=value:name=value...)
    local value=$1 part key file out=() parts
    IFS=: read -ra parts <<<"$value"
    for part in "${parts[@]}"; do
        key=${part%%=*}
        file=${part#*=}
        if [[ "$part" == *=* && "$file" == "$source_folder"/* && -f "$file" ]]; then
            mkdir -p "$(dirname "$place/${file#"$source_folder"/}")"
            cp "$file" "$place/${file#"$source_folder"/}"
            part="$key=$place/${file#"$source_folder"/}"
        fi
        out+=("$part")
    done
    (IFS=:; echo "${out[*]}")
}

for place in "$work/clone" "$work/a clone/with space"; do
    mkdir -p "$place"
    # The first value of each name, and the names given more than once with all their values.
    declare -A first=()
    declare -A values=()
    for assignment in "$@"; do
        name=${assignment%%=*}
        value=$(moved "${assignment#*=}")
        if [[ -n "${first[$name]+set}" ]]; then
            values[$name]+=$'\n'"$value"
        else
            first[$name]=$value
        fi
    done
    ((${#first[@]} > 0)) || fail "no sanitizer options given"

    # The runs: one for each value of a name given more than once (the others as given), or one.
    runs=()
    for name in "${!values[@]}"; do
        while IFS= read -r value; do
            runs+=("$name=$value")
        done <<<"${first[$name]}${values[$name]}"
    done
    ((${#runs[@]} > 0)) || runs=("")

    for run in "${runs[@]}"; do
        env=()
        for name in "${!first[@]}"; do
            [[ "$name" == "${run%%=*}" ]] || env+=("$name=${first[$name]}")
        done
        [[ -z "$run" ]] || env+=("$run")
        output=$(cd "$place" && env "${env[@]}" "$probe" 2>&1)
        status=$?
        # The symbolizer, run as that user, may say that it cannot read the probe; only a
        # sanitizer's own report counts.
        if ((status != 0)) || [[ "$output" == *Sanitizer* ]]; then
            fail "with ${env[*]}, the probe in '$place' ended with status $status: $output"
        fi
        output=$(cd "$place" && env "${env[@]}" "$probe" unsuppressed 2>&1)
        status=$?
        if ((status == 0)) || [[ "$output" != *"detected memory leaks"* ]]; then
            fail "with ${env[*]}, a leak nothing suppresses was not reported (status $status): $output"
        fi
    done
done

finish "the sanitizer options and suppressions serve a checkout in a private folder, with a space in its path or not, as the ordinary user"
