#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the programs alone, as a packager would (only -DBUILD_TESTING=OFF, which turns the benchmarks
# off too), with GoogleTest, Google Benchmark and Qt Test made unfindable, so the build is shown to need
# none of them; installs into a staging folder and checks that every file landed where a desktop (or
# sigrok-cli, for the protocol decoder; man; bash-completion) looks for it; validates the desktop entry
# and the AppStream entry; and makes the Debian package, which must hold the same files and name its
# dependencies by Debian package names.
# Usage: check-install.sh [build directory, default build-programs]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${1:-build-programs}"
staging="$build_dir/staging"

cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
      -DBUILD_TESTING=OFF -DLCD_WARNINGS_AS_ERRORS=ON \
      -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
      -DCMAKE_DISABLE_FIND_PACKAGE_Qt6Test=ON >/dev/null
cmake --build "$build_dir" -j"$(nproc)"

rm -rf "$staging"
DESTDIR="$PWD/$staging" cmake --install "$build_dir" >/dev/null

programs=(lcd-test lcdctl)
decoder_dir=usr/share/libsigrokdecode/decoders/ks0108
expected=(usr/share/applications/lcd-test.desktop
          usr/share/icons/hicolor/scalable/apps/lcd-test.svg
          usr/share/doc/ks0108-lcd-test/hardware.md
          usr/share/doc/ks0108-lcd-test/pulseview-ks0108.pvs
          "$decoder_dir/__init__.py"
          "$decoder_dir/pd.py"
          usr/share/bash-completion/completions/lcdctl
          usr/share/doc/ks0108-lcd-test/copyright
          usr/share/doc/ks0108-lcd-test/LICENSE
          usr/share/doc/ks0108-lcd-test/README.md
          usr/share/metainfo/org.example.ks0108_lcd_test.metainfo.xml)
for program in "${programs[@]}"; do
    expected+=("usr/bin/$program" "usr/share/man/man1/$program.1.gz")
done
# The Arduino bridge's firmware comes with the package wherever avr-gcc built it.
if command -v avr-gcc >/dev/null; then
    expected+=(usr/share/ks0108-lcd-test/ks0108-bridge.hex usr/share/ks0108-lcd-test/ks0108-bridge-500k.hex)
fi
status=0
for file in "${expected[@]}"; do
    if [ ! -s "$staging/$file" ]; then
        echo "not installed: /$file" >&2
        status=1
    fi
done
for program in "${programs[@]}"; do
    [ -x "$staging/usr/bin/$program" ] || { echo "not executable: /usr/bin/$program" >&2; status=1; }
done
grep -q "^### Wiring" "$staging/usr/share/doc/ks0108-lcd-test/hardware.md" ||
    { echo "hardware.md lacks the wiring" >&2; status=1; }
desktop-file-validate "$staging/usr/share/applications/lcd-test.desktop" || status=1
appstreamcli validate "$staging/usr/share/metainfo/org.example.ks0108_lcd_test.metainfo.xml" >/dev/null ||
    { appstreamcli validate "$staging/usr/share/metainfo/org.example.ks0108_lcd_test.metainfo.xml" >&2;
      status=1; }
# bash-completion loads lcdctl's completion from the staged data folder as it would from the installed one.
if [ -f /usr/share/bash-completion/bash_completion ]; then
    XDG_DATA_DIRS="$PWD/$staging/usr/share" bash -c \
        '. /usr/share/bash-completion/bash_completion && __load_completion lcdctl && complete -p lcdctl' >/dev/null ||
        { echo "bash-completion does not load the staged completion for lcdctl" >&2; status=1; }
else
    echo "bash-completion is missing: install Debian's package bash-completion" >&2
    status=1
fi
# groff's own warnings (a line it cannot fill, an unknown request) as man --warnings shows them: none.
for program in "${programs[@]}"; do
    warnings="$(man --warnings -l "$staging/usr/share/man/man1/$program.1.gz" 2>&1 >/dev/null)"
    [ -z "$warnings" ] || { echo "the manual page $program(1) gives warnings:" >&2; echo "$warnings" >&2; status=1; }
done
# sigrok-cli finds the staged decoder the way it finds an installed one: under a system data folder. No
# folder of the user's and no SIGROKDECODE_DIR is searched, and without the staging folder it must find
# none, or the check could not tell the staged copy from another. Debian's sigrok-cli 0.7.2 may abort at
# exit after its output, so only its output is judged.
sigrok_decoders() {
    env -u SIGROKDECODE_DIR XDG_DATA_HOME="$empty_home" XDG_DATA_DIRS="$1" sigrok-cli -L 2>/dev/null || true
}
if ! command -v sigrok-cli >/dev/null; then
    echo "sigrok-cli is missing: install Debian's package sigrok-cli" >&2
    status=1
else
    empty_home="$(mktemp -d)"
    if grep -q "^ *ks0108 " <<<"$(sigrok_decoders "$empty_home")"; then
        echo "sigrok-cli finds a ks0108 decoder installed outside the staging folder (remove it to check the" \
             "staged one): $(ls -d /usr/share/libsigrokdecode/decoders/ks0108 2>/dev/null)" >&2
        status=1
    elif ! grep -q "^ *ks0108 " <<<"$(sigrok_decoders "$PWD/$staging/usr/share")"; then
        echo "sigrok-cli does not find the staged ks0108 decoder" >&2
        status=1
    fi
    rmdir "$empty_home"
fi
[ "$status" -eq 0 ] || exit 1

(cd "$build_dir" && cpack -G DEB >/dev/null)
package="$(ls "$build_dir"/ks0108-lcd-test_*.deb)"
depends="$(dpkg-deb -f "$package" Depends)"
contents="$(dpkg-deb -c "$package")"
echo "$(basename "$package"): Depends: $depends"
for wanted in libqt6widgets6 libc6 libisal2 qt6-qpa-plugins libqt6svg6 qt6-image-formats-plugins; do
    [[ "$depends" == *"$wanted"* ]] || { echo "the package does not depend on $wanted" >&2; exit 1; }
done
for file in "${expected[@]}"; do
    grep -q " \./$file\$" <<<"$contents" || { echo "the package lacks /$file" >&2; exit 1; }
done
suggests="$(dpkg-deb -f "$package" Suggests)"
[[ "$suggests" == *pulseview* && "$suggests" == *sigrok-cli* ]] ||
    { echo "the package does not suggest pulseview and sigrok-cli: $suggests" >&2; exit 1; }
echo "installed ${#expected[@]} files, desktop entry and metainfo valid, manual pages clean, decoder found by" \
     "sigrok-cli, package built"
