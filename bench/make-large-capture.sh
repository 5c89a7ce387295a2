#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the large capture the replay benchmark reads: the Test command at Delay 100, traced by lcdctl on
# the virtual module (some 10 s of busy waiting), converted by sigrok-cli into a sigrok session sampled at
# 25 MHz, as a logic analyser would have taken it: about 300 million 2-byte samples, 600 MB unpacked.
# Usage: bench/make-large-capture.sh [BUILD_DIR]   (default: build; writes BUILD_DIR/bench/large-capture.sr)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
command -v sigrok-cli >/dev/null || { echo "sigrok-cli is missing: install Debian's package sigrok-cli" >&2; exit 1; }
cmake --build "$build" --target lcdctl -j2
mkdir -p "$build/bench"
work="$(mktemp -d "$build/bench/large-capture.XXXXXX")"
trap 'rm -rf "$work"' EXIT
"$build/cli/lcdctl" --port none --delay 100 --trace "$work/test.vcd" test --pause-ms 0
sigrok-cli -I vcd:downsample=40 -i "$work/test.vcd" -O srzip -o "$work/large-capture.sr"
mv "$work/large-capture.sr" "$build/bench/large-capture.sr"
echo "$build/bench/large-capture.sr"
