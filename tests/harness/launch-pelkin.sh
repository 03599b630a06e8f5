#!/bin/sh
# Started by WebKitWebDriver in place of the program: records the program's
# pid and keeps its standard error, then becomes the program.
echo $$ > "$PELKIN_TEST_PIDFILE"
exec "$PELKIN_TEST_BINARY" "$@" 2>>"$PELKIN_TEST_STDERR"
