#!/usr/bin/env bash
# Runs a command (a test run) and fails when it left files outside the build
# and temporary folders: in the home folder where the libraries and helpers of
# the tests write unless told otherwise (Qt's file dialog settings, openbox's
# and GStreamer's caches, wireplumber's state, shots of an installed copy), or
# folders of the test programs, runtime folders and lintian's cache files left
# in the system's temporary folder. Only these places are looked at, and only for what changed
# after the command started, so other processes on the machine do not count.
# Usage: check-leftovers.sh <command> [arguments...]
set -euo pipefail

temporary=${TMPDIR:-/tmp}
marker=$(mktemp -d)
trap 'rm -rf "$marker"' EXIT
# A file's time can lag the clock by a tick: what the command writes must be
# newer than the mark, so the mark is made before it starts.
touch "$marker/start"
sleep 1

status=0
"$@" || status=$?

leftovers=()
for path in "$HOME/.config/QtProject.conf" "$HOME/.cache/openbox" "$HOME/.cache/gstreamer-1.0" \
  "$HOME/.local/state/wireplumber" "$HOME/Pictures/Lensora"; do
  [ -e "$path" ] || continue
  while IFS= read -r found; do leftovers+=("$found"); done < <(find "$path" -newer "$marker/start")
done
for folder in /tmp "$temporary"; do
  [ -d "$folder" ] || continue
  while IFS= read -r found; do leftovers+=("$found"); done < <(
    find "$folder" -mindepth 1 -maxdepth 1 -newer "$marker/start" \
      \( -name '*_tests-*' -o -name 'runtime-*' -o -name 'Lensora-*' -o -name 'mldbm-*' \))
done

if [ "${#leftovers[@]}" -gt 0 ]; then
  echo "check-leftovers: the run left files outside the build and temporary folders:" >&2
  printf '  %s\n' "${leftovers[@]}" | sort -u >&2
  [ "$status" != 0 ] || status=1
else
  echo "check-leftovers: nothing left in $HOME or $temporary"
fi
exit "$status"
