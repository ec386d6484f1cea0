#!/usr/bin/env bash
# Makes doc/screenshot.png, the README's picture: the Release program on an X server of its
# own, started from a scratch work directory, with a line run in its console, taken by the
# program's own "screenshot" command. Argument: the display to use (default a random one).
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
# The console at once, without its slide and fade, and no drawn pointer in the picture.
printf 'Console.fade = false;\nConsole.scroll = false;\nGUI.cursor = false;\n' >"$work/config.cfg"

Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY="$display"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

(cd "$work" && exec ./vexo) >/dev/null 2>&1 &
vexo_pid=$!
# The caption says "Starting ..." until start-up is done.
window="$(timeout 60 xdotool search --sync --name '^Vexo v' | head -n 1)"
sleep 1
xdotool key --window "$window" F11
sleep 0.5
# The start-up log names the scratch directory: cleared, the picture is the same on every run.
for line in 'Console.clear' 'Console.print(6 * 7)' 'Console.print([1, 2] + [3, 4])' 'Console.print(System.maxFPS)'; do
  xdotool type --window "$window" --delay 40 "$line"
  xdotool key --window "$window" Return
done
xdotool type --window "$window" --delay 40 'System.screenshot'
xdotool key --window "$window" Return

# Written under a temporary name first: the picture counts once it has its own.
for _ in $(seq 300); do
  shot="$(find "$work/screenshots" -name '*.png' 2>/dev/null | head -n 1)"
  [ -n "$shot" ] && break
  sleep 0.1
done
[ -n "$shot" ] || { echo "no screenshot was written" >&2; exit 1; }
cp "$shot" doc/screenshot.png
echo "wrote doc/screenshot.png"
