#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Calls lcdctl's bash completion as bash would, for a table of command lines, and compares what it offers
# with what is written out here by hand. Usage: completion-test.sh COMPLETION-FILE LCDCTL
set -uo pipefail
completion=$1
lcdctl_dir=$(dirname "$2")
export PATH="$lcdctl_dir:$PATH"
# shellcheck source=/dev/null
source "$completion"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
touch "$scratch/logo.png" "$scratch/logo.svg" "$scratch/bus.sr"
mkdir "$scratch/shots"

failures=0
# offers "LINE" "EXPECTED": LINE as typed up to the cursor (a trailing space starts a new, empty word);
# EXPECTED the words offered, sorted, one space apart.
offers() {
    local line=$1 expected=$2
    read -r -a COMP_WORDS <<<"$line"
    [[ $line == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _lcdctl
    local got
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//')
    if [[ $got != "$expected" ]]; then
        echo "FAIL: '$line'"
        echo "  expected: $expected"
        echo "  got:      $got"
        failures=$((failures + 1))
    fi
}

offers "lcdctl " "bmp clear convert faults font help image init picture play replay test text verify wiring-check"
# After a +, only what may be chained: replay, convert and faults stand alone.
offers "lcdctl init + " "bmp clear image init picture play test text verify wiring-check"
offers "lcdctl help " "bmp clear convert faults font image init picture play replay test text verify wiring-check"
offers "lcdctl faults " ""
offers "lcdctl --p" "--port"
offers "lcdctl --st" "--strict"
offers "lcdctl --strict --delay 0 cl" "clear"
offers "lcdctl --port " "auto bridge bridge: direct direct: none parport parport:"
offers "lcdctl --delay 5 --port none t" "test text"
offers "lcdctl --port none --wiring-fault d3-" "d3-d4 d3-d5 d3-d6 d3-d7 d3-high d3-low"
offers "lcdctl --wiring-fault cs" "cs-active-low cs-swapped cs1-open cs2-open"
offers "lcdctl --wiring-fault no" "none"
offers "lcdctl init + im" "image"
offers "lcdctl init + image $scratch/logo." "$scratch/logo.png $scratch/logo.svg"
offers "lcdctl image $scratch/logo.png --dither " "atkinson bayer floyd-steinberg none"
offers "lcdctl --port none --image $scratch/logo.png init + text --" "-- --font --size --small"
offers "lcdctl image $scratch/logo.png --f" "--fit --flip"
offers "lcdctl image $scratch/logo.png --rotate 90 " "+ --at --background --brightness --contrast --crop-at --dither --fit --flip --gamma --invert --levels --rotate --size --threshold"
offers "lcdctl image $scratch/logo.png --s" "--size"
offers "lcdctl image $scratch/logo.png --size 32x32 --a" "--at"
offers "lcdctl play $scratch/logo.png --" "--background --brightness --contrast --crop-at --dither --fit --flip --fps --full --gamma --invert --levels --loop --rotate --threshold"
offers "lcdctl bmp $scratch/b" "$scratch/bus.sr"
offers "lcdctl bmp $scratch/bus.sr " "+"
offers "lcdctl convert $scratch/logo.svg $scratch/sh" "$scratch/shots"
# convert takes any number of FILEs before OUT: a file is offered after two, an option after a -.
offers "lcdctl convert $scratch/logo.svg $scratch/logo.png $scratch/sh" "$scratch/shots"
offers "lcdctl convert $scratch/logo.svg logo.h --p" "--progmem"
offers "lcdctl convert $scratch/logo.svg logo.h --s" "--size"
offers "lcdctl image $scratch/logo.png --background " "auto black white"
offers "lcdctl image $scratch/logo.png --levels " "auto none"
offers "lcdctl convert $scratch/logo.svg logo.h --crop-at " "bottom center left right top"
offers "lcdctl convert $scratch/logo.svg logo.h --name logo --fit " "contain cover none stretch"
offers "lcdctl replay $scratch/bus" "$scratch/bus.sr"
offers "lcdctl replay $scratch/bus.sr --cs " "active-high active-low"
offers "lcdctl replay $scratch/bus.sr --s" "--strict"
offers "lcdctl --image $scratch/lo" "$scratch/logo.png $scratch/logo.svg"
offers "lcdctl test --" "--pause-ms"
offers "lcdctl wiring-check --step-ms 0 " "+ --step-ms"
offers "lcdctl text --" "-- --font --size --small"
offers "lcdctl --threshold " ""

if ((failures > 0)); then
    echo "$failures completion(s) offered something else"
    exit 1
fi
echo "every completion offered what it should"
