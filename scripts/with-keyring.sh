#!/usr/bin/env bash
# Runs a command inside a private D-Bus session with an unlocked Secret Service
# and a fresh HOME, so secret-store code talks to a real keyring.
set -euo pipefail
home="$(mktemp -d /tmp/mirelo-home.XXXXXX)"
trap 'rm -rf "$home"' EXIT
export HOME="$home"
exec dbus-run-session -- sh -c 'echo -n mirelo-test | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1; exec "$@"' sh "$@"
