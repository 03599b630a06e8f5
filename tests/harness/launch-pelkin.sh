#!/bin/sh
# Started by WebKitWebDriver in place of the program: records the program's
# pid, keeps its standard error, and records its exit status when it ends.
"$PELKIN_TEST_BINARY" "$@" 2>>"$PELKIN_TEST_STDERR" &
child=$!
echo $child > "$PELKIN_TEST_PIDFILE"
wait $child
status=$?
echo $status > "$PELKIN_TEST_PIDFILE.status"
exit $status
