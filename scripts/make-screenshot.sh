#!/usr/bin/env bash
# Makes doc/screenshot.png, the README's picture: the Release program on an X server of its
# own, started from a scratch work directory as on a first start (the Welcome scene and its
# windows), a few seconds into the simulation, taken from the window by ImageMagick's import
# (the program's own screenshot command needs the console, which would show in the picture).
# Argument: the display to use (default a random one).
set -euo pipefail
cd "$(dirname "$0")/.."
display="${1:-:$((200 + RANDOM % 100))}"

export CCACHE_BASEDIR="$PWD"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXO_TESTS=OFF >/dev/null
cmake --build build/release --target vexo

work="$(mktemp -d)"
xvfb_pid=""
vexo_pid=""
cleanup() {
  [ -n "$vexo_pid" ] && kill "$vexo_pid" 2>/dev/null && wait "$vexo_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

cp build/release/vexo autoexec.cfg "$work/"
ln -s "$PWD/data" "$work/data"
# A copy: the program saves the scene into scenes/ when it ends.
cp -r scenes "$work/scenes"
# No drawn pointer in the picture.
printf 'GUI.cursor = false;\n' >"$work/config.cfg"

Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY="$display"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

(cd "$work" && exec ./vexo) >/dev/null 2>&1 &
vexo_pid=$!
# The caption says "Starting ..." until start-up is done.
window="$(timeout 60 xdotool search --sync --name '^Vexo v' | head -n 1)"
# The menu bar's Tools and Simulation entries open the toolbar and the simulation control;
# Space starts the simulation, and the water settles and the laser finds its prism meanwhile.
sleep 2
for x in 73 139; do
  xdotool mousemove --window "$window" "$x" 16 click 1
  sleep 0.5
done
xdotool mousemove --window "$window" 790 590
xdotool key --window "$window" space
sleep 5
import -window "$window" doc/screenshot.png
echo "wrote doc/screenshot.png"
