# Sourced by the script tests: a temporary folder $work, removed at the exit; fail, which counts
# a failed check and says why; and finish, which ends the test with the count of the failed checks
# or with what every check showed.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
    echo "FAILED: $*" >&2
    failures=$((failures + 1))
}

finish() { # what every check showed
    if ((failures > 0)); then
        echo "$failures check(s) failed" >&2
        exit 1
    fi
    echo "$1"
}
