#!/usr/bin/env bash
# The programs of an installed or unpacked package, each on a short key
# script, in a scratch folder: what a lab's administrator would try first.
# Usage: run_installed.sh BIN_DIR [--plot]
#   BIN_DIR  the folder of the programs (/usr/bin once installed)
#   --plot   also pi_plot --quick from BIN_DIR
# PI_RUNNER, when set, runs them (an emulator: "qemu-aarch64 -L /");
# PI_RUNNER_SIGNAL_FAULT, when set, says that it loses a program's threads on
# a signal (qemu-i386): pi_montecarlo is then stopped without its handler.
set -euo pipefail
bin=$1
plot=${2:-}
runner=()
[[ -n "${PI_RUNNER:-}" ]] && read -r -a runner <<< "$PI_RUNNER"
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cd "$folder"
export HOME="$folder" LANG=C.UTF-8 SDL_AUDIODRIVER=none
fail() { echo "run_installed: $*" >&2; exit 1; }
run() { local name=$1; shift; "${runner[@]}" "$bin/$name" "$@"; }

for name in pi_polygon pi_quadrature pi_bounds pi_montecarlo; do
  [[ "$(run "$name" --version)" == "$name (pi suite) "* ]] || fail "$name --version"
done
printf '   \033' | run pi_polygon > polygon.txt || fail "pi_polygon exit code $?"
grep -q '^     4        3.13935020304780E+0000' polygon.txt || fail "pi_polygon's table"
printf '10\nt\nn\n' | run pi_quadrature > quadrature.txt || fail "pi_quadrature exit code $?"
grep -q 'nr 6   w.kw:  3.1' quadrature.txt || fail "pi_quadrature's table"
printf '  \033' | run pi_bounds --printer copy.txt > bounds.txt || fail "pi_bounds exit code $?"
for file in bounds.txt copy.txt; do
  grep -q '^  3          16   3.12144515225805E+0000' "$file" || fail "pi_bounds' table in $file"
done
# The catalog beside the programs: English with LANGUAGE=en (no English
# locale needed), the same table.
printf '  \033' | LANGUAGE=en run pi_bounds > english.txt || fail "pi_bounds in English: exit code $?"
grep -q '^   Variant = C' english.txt || fail "pi_bounds speaks no English"
grep -q '^  3          16   3.12144515225805E+0000' english.txt || fail "pi_bounds' table in English"

# pi_montecarlo: without a display it ends with exit code 1; on SDL's window
# without a screen it samples until SIGTERM, which leaves whole log lines.
status=0
env -u DISPLAY -u WAYLAND_DISPLAY "${runner[@]}" "$bin/pi_montecarlo" < /dev/null > /dev/null 2> no-display.txt ||
  status=$?
[[ $status -eq 1 && ! -e ipi.dat ]] || fail "pi_montecarlo without a display: exit code $status"
grep -q '^pi_montecarlo: Grafika nie zostala zainicjowana' no-display.txt || fail "pi_montecarlo without a display: no message"
SDL_VIDEODRIVER=dummy "${runner[@]}" "$bin/pi_montecarlo" < /dev/null > /dev/null &
sampler=$!
for _ in $(seq 600); do
  [[ $(stat -c %s ipi.dat 2> /dev/null || echo 0) -ge 102 ]] && break
  sleep 0.1
done
if [[ -n "${PI_RUNNER_SIGNAL_FAULT:-}" ]]; then
  kill -KILL "$sampler"
  { wait "$sampler"; } 2> /dev/null || true
  [[ $(stat -c %s ipi.dat) -ge 102 ]] || fail "pi_montecarlo: no log"
else
  kill -TERM "$sampler"
  status=0
  wait "$sampler" || status=$?
  size=$(stat -c %s ipi.dat)
  [[ $status -eq 143 && $size -ge 102 && $((size % 51)) -eq 0 ]] || fail "pi_montecarlo: exit code $status, log of $size bytes"
fi

if [[ "$plot" == --plot ]]; then
  [[ "$(run pi_plot --version)" == "pi_plot (pi suite) "* ]] || fail "pi_plot --version"
  run pi_plot --quick --bin-dir "$bin" figures > written.txt 2> plot.txt || fail "pi_plot --quick: $(cat plot.txt)"
  [[ $(wc -l < written.txt) -eq 8 ]] || fail "pi_plot --quick wrote $(wc -l < written.txt) files"
fi
echo "run_installed: the programs of $bin work"
