#!/usr/bin/env bash
# Builds the programs alone, as a packager would (only -DBUILD_TESTING=OFF, which turns the benchmarks
# off too), with GoogleTest, Google Benchmark and Qt Test made unfindable, so the build is shown to need
# none of them; installs into a staging folder and checks that the programs, the desktop entry, its icon
# and the hardware page landed where they belong; validates the desktop entry; and makes the Debian
# package, which must hold the same files and name its dependencies by Debian package names.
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
expected=(usr/share/applications/lcd-test.desktop
          usr/share/icons/hicolor/scalable/apps/lcd-test.svg
          usr/share/doc/ks0108-lcd-test/hardware.md)
for program in "${programs[@]}"; do
    expected+=("usr/bin/$program")
done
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
[ "$status" -eq 0 ] || exit 1

(cd "$build_dir" && cpack -G DEB >/dev/null)
package="$(ls "$build_dir"/ks0108-lcd-test_*.deb)"
depends="$(dpkg-deb -f "$package" Depends)"
contents="$(dpkg-deb -c "$package")"
echo "$(basename "$package"): Depends: $depends"
for wanted in libqt6widgets6 libc6 qt6-qpa-plugins; do
    [[ "$depends" == *"$wanted"* ]] || { echo "the package does not depend on $wanted" >&2; exit 1; }
done
for file in "${expected[@]}"; do
    grep -q " \./$file\$" <<<"$contents" || { echo "the package lacks /$file" >&2; exit 1; }
done
echo "installed ${#expected[@]} files, desktop entry valid, package built"
