#!/usr/bin/env bash
# Every wait of a scenario run ends on a signal with 128 + the signal, and leaves no temporary
# store behind: a script read from a FIFO whose writer stalls, a store path that is a FIFO, a
# reader that goes away (`| head`) and a terminal that hangs up.
# Usage: waits_end.sh COALHAUL
set -uo pipefail
coalhaul=$1
dir=$(mktemp -d)
writer=
trap '[[ -n $writer ]] && kill "$writer" 2>/dev/null; rm -rf "$dir"' EXIT
export COALHAUL_TMPDIR=$dir/stores
mkdir -p "$COALHAUL_TMPDIR"
failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}
# Waits up to 20 s for a process to end; its status in $status, or "hung".
await() {
    local pid=$1
    for _ in $(seq 200); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
        kill -KILL "$pid"
        wait "$pid" 2>/dev/null
        status=hung
    else
        wait "$pid"
        status=$?
    fi
}
# Waits up to 20 s until a process holds a file open: it is then past its start-up (slow under
# a sanitizer), with its handlers in place.
holding() {
    local pid=$1 file=$2 fd
    for _ in $(seq 200); do
        for fd in /proc/"$pid"/fd/*; do
            [[ $(readlink "$fd" 2>/dev/null) == "$file" ]] && return 0
        done
        sleep 0.1
    done
    return 1
}
printf 'start\nwait 1000000\n' >"$dir/long.scn"

# A script from a FIFO whose writer wrote one line and stalls.
mkfifo "$dir/script.fifo"
"$coalhaul" scenario "$dir/script.fifo" >/dev/null 2>"$dir/err" &
pid=$!
{ printf 'start\n'; sleep 60; } >"$dir/script.fifo" &
writer=$!
holding "$pid" "$dir/script.fifo" || fail "the run never opened the FIFO"
sleep 0.3
kill -TERM "$pid"
await "$pid"
[[ $status == 143 ]] || fail "a script from a stalled FIFO: status $status, not 143 after SIGTERM"
grep -q "reading stopped by SIGTERM" "$dir/err" || fail "no word of the stopped read: $(cat "$dir/err")"
kill "$writer" 2>/dev/null
writer=

# A FIFO where no writer ever comes, and Ctrl-C.
mkfifo "$dir/empty.fifo"
"$coalhaul" scenario "$dir/empty.fifo" >/dev/null 2>&1 &
pid=$!
holding "$pid" "$dir/empty.fifo" || fail "the run never opened the FIFO"
sleep 0.3
kill -INT "$pid"
await "$pid"
[[ $status == 130 ]] || fail "a script from a FIFO without a writer: status $status, not 130 after SIGINT"

# A FIFO as the store: the run goes on in memory and ends by itself.
mkfifo "$dir/store.fifo"
printf 'start\nframes 2\n' >"$dir/short.scn"
"$coalhaul" scenario --store "$dir/store.fifo" "$dir/short.scn" >"$dir/out" 2>&1 &
pid=$!
await "$pid"
[[ $status == 0 ]] || fail "a FIFO as the store: status $status, not 0"
grep -q "is not a regular file" "$dir/out" || fail "no warning about the FIFO store: $(head -3 "$dir/out")"

# A reader that goes away: `| head` closes the pipe, the run's next trace line meets it, and the
# run ends with 141 and cleans up.
{
    echo start
    yes 'show scene' | head -200000
} >"$dir/chatty.scn"
timeout -s KILL 60 "$coalhaul" scenario "$dir/chatty.scn" 2>/dev/null | head -1 >/dev/null
status=${PIPESTATUS[0]}
[[ $status == 141 ]] || fail "a run into a closed pipe: status $status, not 141"

# A hang-up.
"$coalhaul" scenario "$dir/long.scn" >/dev/null 2>&1 &
pid=$!
# Once its temporary store is open, the run is under way.
for _ in $(seq 200); do
    [[ -n $(ls -A "$COALHAUL_TMPDIR") ]] && break
    sleep 0.1
done
sleep 0.3
kill -HUP "$pid"
await "$pid"
[[ $status == 129 ]] || fail "SIGHUP: status $status, not 129"

left=$(ls -A "$COALHAUL_TMPDIR")
[[ -z $left ]] || fail "temporary stores left behind: $left"
((failed == 0)) && echo "every wait ended on its signal, and no temporary store was left"
exit $failed
