# Source this file: it gives the current shell a headless test environment.
#  - no screen: QT_QPA_PLATFORM=offscreen
#  - real audio into a PulseAudio null sink, started here when none runs
#  - a private runtime folder
# Secret-store tests wrap themselves in dbus-run-session (see scripts/with-keyring.sh).

export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
if [ -z "${XDG_RUNTIME_DIR:-}" ] || [ ! -w "${XDG_RUNTIME_DIR}" ]; then
  XDG_RUNTIME_DIR="$(mktemp -d /tmp/mirelo-runtime.XXXXXX)"
  export XDG_RUNTIME_DIR
fi
chmod 700 "$XDG_RUNTIME_DIR"

if ! pactl info >/dev/null 2>&1; then
  pulseaudio --daemonize=yes --exit-idle-time=-1 -n \
    --load="module-null-sink sink_name=null" \
    --load="module-native-protocol-unix" >/dev/null 2>&1 || true
  for _ in $(seq 1 50); do
    pactl info >/dev/null 2>&1 && break
    sleep 0.1
  done
fi
if pactl info >/dev/null 2>&1; then
  pactl set-default-sink null >/dev/null 2>&1 || true
else
  echo "warning: no PulseAudio server; playback tests will fail" >&2
fi
