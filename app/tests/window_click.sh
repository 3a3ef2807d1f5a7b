#!/usr/bin/env bash
# A real click in the app's window under a virtual display: the app starts on its embedded
# content (no back end), hands over to the pad screen, and a mouse click on the middle pad
# starts that pad's sound. Then the app is asked to quit, and it must end cleanly: exit status
# 0 and no sanitizer report in its log.
# usage: window_click.sh APP WORKDIR
set -euo pipefail
app="$1"
work="$2"
rm -rf "$work"
mkdir -p "$work"
export ORVIX_DATA_DIR="$work/data" ORVIX_CACHE_DIR="$work/cache" ORVIX_CONFIG_DIR="$work/config"
# A user past the onboarding, which a first start shows before the pad screen.
mkdir -p "$work/config"
printf '{"DynamicView.hasDisplayedOnboarding":{"t":"i","v":1}}' > "$work/config/settings.json"
# A closed port: the start-up steps fail fast and the embedded content is used.
export ORVIX_CONFIG_DEVELOPMENT_BACKEND_PORT=1
# No sound card on a test machine: the mixer runs at the real-time pace without one.
export ORVIX_AUDIO_OUTPUT=null
unset WAYLAND_DISPLAY SDL_VIDEODRIVER

display=""
for n in $(seq 90 140); do
  if [[ ! -e /tmp/.X11-unix/X$n && ! -e /tmp/.X$n-lock ]]; then display=":$n"; break; fi
done
[[ -n "$display" ]] || { echo "no free display number"; exit 1; }
Xvfb "$display" -screen 0 720x1280x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
app_pid=""
cleanup() {
  [[ -n "$app_pid" ]] && kill "$app_pid" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
}
trap cleanup EXIT
export DISPLAY="$display"
for _ in $(seq 100); do
  xdotool getmouselocation >/dev/null 2>&1 && break
  sleep 0.1
done

log="$work/app.log"
"$app" --verbose --size 540x960 --quit-after 90 >"$log" 2>&1 &
app_pid=$!

wait_for() {  # text, seconds
  local end=$((SECONDS + $2))
  while ((SECONDS < end)); do
    grep -qF "$1" "$log" && return 0
    kill -0 "$app_pid" 2>/dev/null || { echo "the app ended early"; cat "$log"; return 1; }
    sleep 0.1
  done
  echo "timed out waiting for: $1"; cat "$log"; return 1
}

wait_for "[App] window open" 30
wait_for "[Launch] handed over to the pad scene" 60
window="$(xdotool search --sync --pid "$app_pid" | head -1)"
[[ -n "$window" ]] || { echo "no window for the app"; exit 1; }
# A first launch invites to a lesson: "Maybe later" at the bottom of the popup, then a tap on
# the dark layer closes the hint on the lessons button that follows.
wait_for "modal_first_xp_displayed" 30
sleep 0.5
xdotool mousemove --window "$window" 270 866 click 1
sleep 1
xdotool mousemove --window "$window" 270 940 click 1
sleep 0.5
# The pack's sounds may still be loading into the sampler after the hand-over: click once a
# second until one is heard.
end=$((SECONDS + 30))
while ((SECONDS < end)); do
  xdotool mousemove --window "$window" 270 480 click 1
  for _ in $(seq 10); do
    grep -q "sample started" "$log" && break 2
    sleep 0.1
  done
done
if ! grep -q "sample started" "$log"; then
  echo "the click started no sound"
  cat "$log"
  exit 1
fi
grep "sample started" "$log" | head -1

# SDL turns SIGTERM into a quit event: the app leaves its loop and shuts down as on a window close,
# so the sanitizers' exit reports (leaks included) reach the log.
kill -TERM "$app_pid"
status=0
for _ in $(seq 300); do
  kill -0 "$app_pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$app_pid" 2>/dev/null; then
  echo "the app did not end within 30 s of its quit request"
  cat "$log"
  exit 1
fi
wait "$app_pid" || status=$?
app_pid=""
if grep -qE "Sanitizer|runtime error" "$log"; then
  echo "the app's log holds a sanitizer report"
  cat "$log"
  exit 1
fi
if ((status != 0)); then
  echo "the app ended with status $status"
  cat "$log"
  exit 1
fi
echo "the app ended cleanly"
