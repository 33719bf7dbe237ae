# Shell functions of scripts/run, kept apart so that tests can call them.

# True while the program runs on station folder $1: it holds a lock on cutline.lock there.
station_in_use() {
  [ -e "$1/cutline.lock" ] && ! flock -n "$1/cutline.lock" true 2>/dev/null
}

# Makes station folder $1 from the demo folder $2 when it does not exist; with $3 = 1 a
# folder that exists is replaced by a new copy, unless the program runs on it.
prepare_station() {
  local station=$1 demo=$2 fresh=${3:-0}
  if [ "$fresh" = 1 ] && [ -e "$station" ]; then
    if station_in_use "$station"; then
      echo "scripts/run: the program runs on $station; not replaced" >&2
      return 1
    fi
    rm -rf "$station"
  fi
  if [ ! -e "$station" ]; then
    cp -r "$demo" "$station"
    echo "scripts/run: new station folder $station (a copy of $demo)"
  fi
}

# The VNC server's arguments, one a line, for port $1, listening on $2 ("localhost", "all"
# or an address of this computer) with the password file $3. Beyond this computer a
# password file is required.
vnc_arguments() {
  local port=$1 listen=$2 password=${3:-}
  printf '%s\n' -geometry 1280x1024 -depth 24 -rfbport "$port" -nolisten tcp -AlwaysShared
  if [ "$listen" = localhost ]; then
    printf '%s\n' -localhost -SecurityTypes None
    return 0
  fi
  if [ -z "$password" ] || [ ! -r "$password" ]; then
    echo "scripts/run: VNC_LISTEN=$listen opens the program to the network; set" \
      "VNC_PASSWORD_FILE to a password file made with vncpasswd" >&2
    return 1
  fi
  [ "$listen" = all ] || printf '%s\n' -interface "$listen"
  printf '%s\n' -SecurityTypes VncAuth -PasswordFile "$password"
}
