#!/bin/sh
# Loads the sample's two shifts into a database: the four-punch day shift
# 白班 and the two-punch shift 中班, each switched on by default.
#   sh samples/load-shifts.sh [--db FILE]
# Uses build/bin/tallyvane-cli of this checkout unless TALLYVANE_CLI is set.
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
cli="${TALLYVANE_CLI:-$here/../build/bin/tallyvane-cli}"
"$cli" "$@" shift add 白班 8:00 12:00 13:30 17:30
"$cli" "$@" shift add 中班 9:00 18:00
