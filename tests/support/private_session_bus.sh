# A session bus of a test's own, in $1, that starts no service by itself: only what the test
# runs answers on it. Exports DBUS_SESSION_BUS_ADDRESS. Uses the test's own wait_for, fail and
# pids (whose entries the test's clean-up stops).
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
