# A session of a test's own for the script tests that talk over D-Bus. Uses the test's own fail
# and pids (whose entries the test's clean-up stops).

# Waits until `condition` (a shell text) holds, for at most `seconds`.
wait_for() {
  local seconds=$1 condition=$2
  for _ in $(seq 1 $((seconds * 10))); do
    if eval "$condition"; then return 0; fi
    sleep 0.1
  done
  return 1
}

# A session bus in $1 that starts no service by itself: only what the test runs answers on it.
# Exports DBUS_SESSION_BUS_ADDRESS.
start_private_session_bus() {
  local folder=$1
  mkdir -p "$folder/bus"
  cat >"$folder/bus.conf" <<CONF
<busconfig>
  <type>session</type>
  <listen>unix:dir=$folder/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/>
  </policy>
</busconfig>
CONF
  dbus-daemon --config-file="$folder/bus.conf" --nofork --print-address=3 3>"$folder/bus.address" &
  pids+=($!)
  wait_for 5 '[ -s "$folder/bus.address" ]' || fail "no bus"
  DBUS_SESSION_BUS_ADDRESS=$(head -1 "$folder/bus.address")
  export DBUS_SESSION_BUS_ADDRESS
}

# The stand-in notification server ($FAKE_NOTIFICATION_SERVER) on that bus, writing what it is
# sent to $1/notified; its process id in notification_server.
start_fake_notification_server() {
  local folder=$1
  "$FAKE_NOTIFICATION_SERVER" "$folder/notified" >"$folder/server.out" &
  notification_server=$!
  pids+=($notification_server)
  wait_for 5 'grep -q ready "$folder/server.out"' || fail "the notification server did not start"
}
