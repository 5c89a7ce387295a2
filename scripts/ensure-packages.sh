#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages a build needs when any is missing: as root with apt-get, otherwise by
# printing the line to run. Usage: ensure-packages.sh run|test|kernel-check
set -euo pipefail

# libqt6svg6 and qt6-image-formats-plugins: Qt's SVG, WebP and TIFF readers, plugins the picture converter
# loads at run time (nothing links them). libsigrok-dev: captures are read through libsigrok, as PulseView
# reads them; libzip-dev: a sigrok session's list of chunks is read to find one missing. python3: the manual
# pages are made from the README at build time; gzip compresses them. libfreetype-dev: fonts are drawn from
# font files by FreeType. libisal-dev: a PNG's compressed data is inflated by ISA-L as it is read.
run_packages=(cmake make g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev
              qt6-base-dev qt6-qpa-plugins libgl-dev fonts-liberation
              libqt6svg6 qt6-image-formats-plugins libsigrok-dev libzip-dev zlib1g-dev python3 gzip
              libfreetype-dev libisal-dev)
# dpkg-dev and file: the package's dependency list (cpack runs dpkg-shlibdeps, which needs both); appstream
# and man-db: the install check validates the software-centre entry and reads the manual pages;
# bash-completion: it loads lcdctl's completion as an installed one. gcc-avr and avr-libc: the Arduino
# bridge's firmware, built whenever avr-gcc is found; simavr, libsimavr-dev and libelf-dev (which its
# pkg-config file needs): the simulated board the firmware is tested in. fonts-dejavu-core and xfonts-base:
# the font files the fonts are tested with; python3-pil: Pillow, which draws their glyphs independently.
# The fuzzer's runtime is added below, for whichever clang the machine has.
test_packages=("${run_packages[@]}" python3 clang clang-format xvfb xauth x11-utils
               imagemagick gtkwave sigrok-cli desktop-file-utils dpkg-dev file appstream man-db
               bash-completion gcc-avr avr-libc simavr libsimavr-dev libelf-dev
               fonts-dejavu-core xfonts-base python3-pil)
# The kernel check boots Debian's kernel in QEMU; the kernel itself is downloaded, never installed.
kernel_check_packages=("${run_packages[@]}" qemu-system-x86 busybox-static xz-utils zstd)

case "${1:-}" in
    run) wanted=("${run_packages[@]}") ;;
    test) wanted=("${test_packages[@]}") ;;
    kernel-check) wanted=("${kernel_check_packages[@]}") ;;
    *) echo "usage: $0 run|test|kernel-check" >&2; exit 2 ;;
esac

# The packages among the arguments that are not installed, one a line.
missing_from() {
    local package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || echo "$package"
    done
}

# libFuzzer's runtime (clang_rt.fuzzer) is packaged per clang version, as libclang-rt-N-dev: N is the
# installed clang's major version, or that of the clang apt would install.
clang_runtime_package() {
    local major
    if command -v clang >/dev/null 2>&1; then
        major=$(clang -dumpversion | cut -d. -f1)
    else
        major=$(apt-cache depends clang 2>/dev/null | sed -n 's/^ *Depends: clang-\([0-9][0-9]*\)$/\1/p' | head -n1)
    fi
    [ -z "$major" ] || echo "libclang-rt-$major-dev"
}

if [ "$(id -u)" -eq 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    updated=""
    install_missing() {
        local missing
        mapfile -t missing < <(missing_from "$@")
        [ ${#missing[@]} -gt 0 ] || return 0
        echo "Installing ${missing[*]}"
        [ -n "$updated" ] || { apt-get update -qq; updated=yes; }
        apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
    }
    install_missing "${wanted[@]}"
    if [ "$1" = test ]; then
        # clang is installed by now, so it names its own runtime.
        runtime=$(clang_runtime_package)
        [ -n "$runtime" ] || { echo "clang does not tell its version (clang -dumpversion)" >&2; exit 1; }
        install_missing "$runtime"
    fi
    exit 0
fi

mapfile -t missing < <(missing_from "${wanted[@]}")
note=""
if [ "$1" = test ]; then
    runtime=$(clang_runtime_package)
    if [ -n "$runtime" ]; then
        mapfile -t -O ${#missing[@]} missing < <(missing_from "$runtime")
    else
        note="then, once clang is installed, libclang-rt-N-dev for its major version N (clang -dumpversion)"
    fi
fi
[ ${#missing[@]} -gt 0 ] || [ -n "$note" ] || exit 0
echo "Some packages this build needs are missing. Install them with:" >&2
[ ${#missing[@]} -eq 0 ] || echo "    sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
[ -z "$note" ] || echo "    $note" >&2
exit 1
