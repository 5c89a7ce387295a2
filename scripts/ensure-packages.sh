#!/usr/bin/env bash
# Installs the Debian packages a build needs when any is missing: as root with apt-get, otherwise by
# printing the line to run. Usage: ensure-packages.sh run|test|kernel-check
set -euo pipefail

# libqt6svg6 and qt6-image-formats-plugins: Qt's SVG, WebP and TIFF readers, plugins the picture converter
# loads at run time (nothing links them). libsigrok-dev: captures are read through libsigrok, as PulseView
# reads them. python3: the manual pages are made from the README at build time.
run_packages=(cmake make g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev
              qt6-base-dev qt6-qpa-plugins libgl-dev fonts-liberation
              libqt6svg6 qt6-image-formats-plugins libsigrok-dev python3)
# dpkg-dev and file: the package's dependency list (cpack runs dpkg-shlibdeps, which needs both); appstream
# and man-db: the install check validates the software-centre entry and reads the manual pages;
# bash-completion: it loads lcdctl's completion as an installed one.
test_packages=("${run_packages[@]}" python3 clang libclang-rt-14-dev clang-format xvfb xauth x11-utils
               imagemagick gtkwave sigrok-cli desktop-file-utils dpkg-dev file appstream man-db
               bash-completion)
# The kernel check boots Debian's kernel in QEMU; the kernel itself is downloaded, never installed.
kernel_check_packages=("${run_packages[@]}" qemu-system-x86 busybox-static)

case "${1:-}" in
    run) wanted=("${run_packages[@]}") ;;
    test) wanted=("${test_packages[@]}") ;;
    kernel-check) wanted=("${kernel_check_packages[@]}") ;;
    *) echo "usage: $0 run|test|kernel-check" >&2; exit 2 ;;
esac

missing=()
for package in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
    echo "Some packages this build needs are missing. Install them with:" >&2
    echo "    sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
    exit 1
fi
echo "Installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
