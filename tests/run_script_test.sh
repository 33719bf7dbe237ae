#!/usr/bin/env bash
# Tests of scripts/run's station and VNC rules (the functions it sources).
set -uo pipefail
source "$(dirname "$0")/../scripts/lib/run_station.sh"
failed=0
check() {  # check DESCRIPTION COMMAND...: the command must succeed
  local what=$1; shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failed=1; fi
}
fails() { ! "$@"; }  # the command must fail
quiet() { "$@" >/dev/null 2>&1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/demo" && echo demo > "$work/demo/vro2.ini"
station=$work/station

prepare_station "$station" "$work/demo" 0 >/dev/null
check "the first run copies the demo folder" test -f "$station/vro2.ini"
echo "imported" > "$station/cutlist.mdb"
prepare_station "$station" "$work/demo" 0 >/dev/null
check "a later run keeps the station" test -f "$station/cutlist.mdb"

exec 8>"$station/cutline.lock"  # the program's lock, held here as the program holds it
flock -n 8
check "a locked station is in use" station_in_use "$station"
check "--fresh is refused while the program runs" \
  fails quiet prepare_station "$station" "$work/demo" 1
check "... and the station is kept" test -f "$station/cutlist.mdb"
exec 8>&-
check "a lock nobody holds is stale" fails station_in_use "$station"
prepare_station "$station" "$work/demo" 1 >/dev/null
check "--fresh starts from a new copy" test ! -e "$station/cutlist.mdb" -a -f "$station/vro2.ini"

args=$(vnc_arguments 5900 localhost "")
check "by default the VNC server listens on this computer only" grep -qx -- -localhost <<<"$args"
check "opening it to the network needs a password file" fails quiet vnc_arguments 5900 all ""
echo secret > "$work/passwd"
args=$(vnc_arguments 5900 all "$work/passwd")
check "opened with a password file: not on this computer only" fails grep -qx -- -localhost <<<"$args"
check "... and the password is asked" grep -qx VncAuth <<<"$args"
args=$(vnc_arguments 5900 192.0.2.7 "$work/passwd")
check "one address: the server listens there" grep -qx 192.0.2.7 <<<"$args"
exit $failed
