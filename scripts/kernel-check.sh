#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The kernel check: boots Debian's own kernel in QEMU with an emulated parallel port, runs lcdctl inside
# the guest through the parallel-port device and through direct I/O, one lcdctl run per command, and
# replays every register write QEMU saw through the module model on the host. It passes only when, for
# every run, the replayed image equals the image of the same command run here with --port none and the
# guest's own virtual image, the module latched exactly the transactions that run latches on the virtual
# module (so nothing stray from the port's opening to its closing), and E is low at the end.
#
# A second boot puts the port at 0x278, where --port auto must find it through /dev/parport0 and
# --port direct:0x278 must reach it.
#
# Usage: scripts/kernel-check.sh            (as root it installs what it lacks; otherwise it says what)
# Environment: KERNEL_CHECK_DIR  work folder (default build-kernel-check; emptied first)
#              KERNEL_CHECK_BUILD  CMake build folder for lcdctl (default build when configured, else
#                                  build-kernel-tools, configured without the window and the tests)
#              KERNEL_CHECK_LCDCTL  another lcdctl to check, such as an older one, for comparison
#              KERNEL_CHECK_CACHE  where the kernel's files are kept between runs (default build-kernel-cache)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
started=$SECONDS

fail() {
    echo "kernel check: FAILED: $*" >&2
    exit 1
}
say() { echo "kernel check: $*"; }

work=${KERNEL_CHECK_DIR:-$root/build-kernel-check}
rm -rf "$work"
mkdir -p "$work"

# --- Tools: QEMU and a static busybox -------------------------------------------------------------------
scripts/ensure-packages.sh kernel-check || fail "a package the kernel check needs (QEMU, busybox-static, xz-utils, zstd) is missing and could not be installed"
command -v qemu-system-x86_64 >/dev/null || fail "qemu-system-x86_64 is not there after installing"
busybox=/bin/busybox
[ -x "$busybox" ] && ! ldd "$busybox" >/dev/null 2>&1 || fail "$busybox is missing or not static"

# --- Debian's kernel: vmlinuz and the three parallel-port modules, from the package, not installed -----
kernel=${KERNEL_CHECK_CACHE:-$root/build-kernel-cache}
# The ABI number in the name changes with each kernel update: the meta-package names the current one.
kernel_package() {
    local name
    name=$(apt-cache depends linux-image-amd64 2>/dev/null |
           sed -n 's/^ *Depends: \(linux-image-[0-9.]*-[0-9]*-amd64\)$/\1/p' | head -n1)
    [ -n "$name" ] || name=$(apt-cache pkgnames linux-image- 2>/dev/null |
                             grep -E '^linux-image-[0-9.]+-[0-9]+-amd64$' | sort -V | tail -n1)
    echo "$name"
}
if ! [ -f "$kernel/vmlinuz" ] || ! [ -f "$kernel/ppdev.ko" ]; then
    package=$(kernel_package)
    if [ -z "$package" ] && [ "$(id -u)" -eq 0 ]; then
        apt-get update -qq || fail "apt-get update failed"
        package=$(kernel_package)
    fi
    [ -n "$package" ] || fail "no linux-image-<abi>-amd64 package is known to apt (run apt-get update)"
    rm -rf "$kernel" && mkdir -p "$kernel/deb"
    say "downloading $package"
    (cd "$kernel/deb" && apt-get download -q "$package" >/dev/null 2>&1) || fail "apt-get download $package failed"
    deb=$(ls "$kernel"/deb/*.deb)
    dpkg-deb --fsys-tarfile "$deb" | tar -x -C "$kernel/deb" --wildcards './boot/vmlinuz-*' \
        '*/drivers/parport/parport.ko*' '*/drivers/parport/parport_pc.ko*' '*/drivers/char/ppdev.ko*' ||
        fail "$deb lacks vmlinuz or the parallel-port modules"
    cp "$kernel"/deb/boot/vmlinuz-* "$kernel/vmlinuz"
    for module in parport parport_pc ppdev; do
        found=$(find "$kernel/deb/lib" -name "$module.ko*" | head -n1)
        case "$found" in
            *.ko) cp "$found" "$kernel/$module.ko" ;;
            *.ko.xz) xz -dc "$found" >"$kernel/$module.ko" || fail "could not decompress $found (xz-utils)" ;;
            *.ko.zst) zstd -qdc "$found" >"$kernel/$module.ko" || fail "could not decompress $found (zstd)" ;;
            *) fail "$module.ko is missing from $deb" ;;
        esac
    done
    rm -rf "$kernel/deb"
fi
say "kernel and modules ready ($((SECONDS - started)) s)"

# --- lcdctl and the replay tool -------------------------------------------------------------------------
# The test command's build when there is one (CI has just made it); otherwise a folder of its own, so
# that configuring without the window here cannot leave the window out of a later full build.
build=${KERNEL_CHECK_BUILD:-$root/build}
[ -n "${KERNEL_CHECK_BUILD:-}" ] || [ -f "$build/CMakeCache.txt" ] || build=$root/build-kernel-tools
if ! [ -f "$build/CMakeCache.txt" ]; then
    cmake -S . -B "$build" -DLCD_BUILD_PANEL=OFF -DBUILD_TESTING=OFF >/dev/null ||
        fail "configuring $build failed"
fi
targets=(lcd-trace-replay)
[ -n "${KERNEL_CHECK_LCDCTL:-}" ] || targets+=(lcdctl)
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}" >/dev/null || fail "building ${targets[*]} failed"
lcdctl=${KERNEL_CHECK_LCDCTL:-$(find "$build" -name lcdctl -type f -perm -u+x | head -n1)}
replay=$(find "$build" -name lcd-trace-replay -type f -perm -u+x | head -n1)
[ -n "$lcdctl" ] && [ -n "$replay" ] || fail "lcdctl or lcd-trace-replay was not built"

# --- The runs: each command in its own lcdctl run ---------------------------------------------------------
bitmap=tests/picture/fixtures/corner-marks.bmp  # 128 x 64, one bit per pixel
commands=(init clear small large picture bmp test)
# One argument per line; @BMP@ is the bitmap's path on either side.
arguments() {
    case $1 in
        init) echo init ;;
        clear) echo clear ;;
        small) printf '%s\n' text --small "KERNEL CHECK" "small font, 0x378" "!\"#\$%&'()*+,-./" ;;
        large) printf '%s\n' text "é ½ ▒ ok" "LARGE" "0123456789" ;;
        picture) echo picture ;;
        bmp) printf '%s\n' bmp @BMP@ ;;
        test) printf '%s\n' test --pause-ms 20 ;;
    esac
}
# Boot 1: port at 0x378, each command through each backend. Boot 2: port at 0x278.
boot1_ports=(parport direct)
boot2_ports=(auto direct:0x278)

# --- The same commands on the virtual module alone, for reference -----------------------------------------
mkdir -p "$work/reference"
for command in "${commands[@]}"; do
    mapfile -t args < <(arguments "$command" | sed "s|@BMP@|$root/$bitmap|")
    # The test command runs to its end here: the guest's stopped run must latch a prefix of it.
    [ "$command" = test ] && args=(test --pause-ms 0)
    "$lcdctl" --port none --image "$work/reference/$command.pbm" --trace "$work/reference/$command.vcd" \
        "${args[@]}" </dev/null >"$work/reference/$command.out" 2>&1 ||
        fail "lcdctl --port none ${args[*]} failed: $(cat "$work/reference/$command.out")"
    "$replay" transactions "$work/reference/$command.vcd" "$work/reference/$command.transactions" ||
        fail "reading the bus trace of lcdctl --port none ${args[*]} failed"
done

# --- The initramfs -------------------------------------------------------------------------------------
rootfs=$work/rootfs
mkdir -p "$rootfs"/{bin,dev,proc,sys,tmp,check/args,lib/check}
cp "$busybox" "$rootfs/bin/busybox"
cp "$lcdctl" "$rootfs/bin/lcdctl"
for library in $(ldd "$lcdctl" | grep -o '/[^ ]*'); do
    mkdir -p "$rootfs$(dirname "$library")"
    cp -L "$library" "$rootfs$library"
done
gconv=/usr/lib/x86_64-linux-gnu/gconv
mkdir -p "$rootfs$gconv"
cp -r "$gconv"/gconv-modules* "$gconv/IBM437.so" "$rootfs$gconv/"
cp "$kernel"/{parport,parport_pc,ppdev}.ko "$rootfs/lib/check/"
cp "$bitmap" "$rootfs/check/pattern.bmp"
for command in "${commands[@]}"; do
    arguments "$command" | sed "s|@BMP@|/check/pattern.bmp|" >"$rootfs/check/args/$command"
done
for boot in 1 2; do
    declare -n ports="boot${boot}_ports"
    number=0
    for port in "${ports[@]}"; do
        for command in "${commands[@]}"; do
            number=$((number + 1))
            echo "$number $port $command" >>"$rootfs/check/runs-$boot"
        done
    done
    unset -n ports
done
cat >"$rootfs/init" <<'EOF'
#!/bin/busybox sh
# The guest's side of the kernel check. Each line it prints for the host starts with "KCHECK".
/bin/busybox --install -s /bin
export PATH=/bin
say() { echo "KCHECK $*"; }
fail() { say "GUEST FAIL $*"; poweroff -f; }
mount -t proc proc /proc && mount -t sysfs sysfs /sys && mount -t devtmpfs devtmpfs /dev ||
    fail "mounting proc, sys or dev"
# lcdbase and lcdboot come from the kernel command line.
base=$((lcdbase))
insmod /lib/check/parport.ko || fail "insmod parport"
insmod /lib/check/parport_pc.ko io=$lcdbase irq=none || fail "insmod parport_pc io=$lcdbase"
insmod /lib/check/ppdev.ko || fail "insmod ppdev"
[ -c /dev/parport0 ] || fail "no /dev/parport0"
[ -c /dev/port ] || fail "no /dev/port (the kernel lacks CONFIG_DEVPORT)"
# Read whole: the kernel answers a byte-by-byte read of this file with its first byte only.
addresses=$(cat /proc/sys/dev/parport/parport0/base-addr)
address=${addresses%%[!0-9]*}
[ "$address" = "$base" ] || fail "parport0 sits at $address, not $base"
say "BASE-ADDR $addresses"
# Two writes to the status register, which drives no pin: 0x5a, then 0x80 + the run's number.
status=$((base + 1))
poke() { printf "\\$(printf %o "$1")" | dd of=/dev/port bs=1 seek=$status conv=notrunc 2>/dev/null; }
while read -r number port command; do
    set --
    while IFS= read -r argument; do set -- "$@" "$argument"; done < "/check/args/$command"
    poke 90 && poke $((128 + number)) || fail "writing the marker through /dev/port"
    read -r before idle < /proc/uptime
    if [ "$command" = test ]; then
        # Stopped after some steps (of 1024), as Stop or Ctrl-C would.
        lcdctl --port "$port" --image "/tmp/run$number.pbm" "$@" </dev/null >"/tmp/out$number" 2>&1 &
        pid=$!
        sleep 2
        kill -TERM $pid
        wait $pid
        result=$?
    else
        lcdctl --port "$port" --image "/tmp/run$number.pbm" "$@" </dev/null >"/tmp/out$number" 2>&1
        result=$?
    fi
    read -r after idle < /proc/uptime
    say "RUN $number STATUS $result UPTIME $before $after"
    sed "s/^/KCHECK RUN $number SAYS /" "/tmp/out$number"
    say "RUN $number IMAGE"
    base64 "/tmp/run$number.pbm" 2>/dev/null
    say "RUN $number END"
done < "/check/runs-$lcdboot"
say "GUEST DONE"
poweroff -f
EOF
chmod +x "$rootfs/init"
(cd "$rootfs" && find . | "$busybox" cpio -o -H newc 2>/dev/null | gzip -1 >"$work/initramfs.gz") ||
    fail "making the initramfs failed"
say "initramfs ready ($(du -k "$work/initramfs.gz" | cut -f1) KiB, $((SECONDS - started)) s)"

# --- Boot, replay, compare ---------------------------------------------------------------------------------
failures=0
problem() {
    echo "kernel check: run $1 ($2): $3" >&2
    failures=$((failures + 1))
}

# start_boot NUMBER BASE: boots in the background; the two boots run side by side. The guest holds the
# compressed initramfs and what it unpacks to (lcdctl with Qt, libsigrok and their libraries, about 90 MB) at
# once: 512 MB leaves room for both.
start_boot() {
    local boot=$1 base=$2 dir=$work/boot$1
    mkdir -p "$dir/replay" "$dir/guest"
    say "boot $boot: port at $base"
    (
        status=0
        timeout 120 qemu-system-x86_64 -m 512 -nographic -no-reboot -nic none \
            -kernel "$kernel/vmlinuz" -initrd "$work/initramfs.gz" \
            -append "console=ttyS0 quiet panic=1 lcdbase=$base lcdboot=$boot" \
            -device isa-parallel,chardev=p0,iobase="$base" -chardev null,id=p0 \
            -trace 'parallel_ioport_write' -D "$dir/qemu.log" </dev/null >"$dir/console.raw" 2>&1 || status=$?
        echo "$status $((SECONDS - began))" >"$dir/qemu.status"
    ) &
}

# check_boot NUMBER BASE: after QEMU has ended, checks every run of that boot.
check_boot() {
    local boot=$1 base=$2 dir=$work/boot$1 status seconds
    read -r status seconds <"$dir/qemu.status" || fail "boot $boot left no status"
    [ "$status" = 0 ] ||
        fail "QEMU failed or timed out on boot $boot (status $status); its output is in $dir/console.raw"
    # The firmware's escape sequences and the serial line's carriage returns.
    sed -e 's/\x1b\[[0-9;?]*[A-Za-z]//g' -e 's/\x1b[A-Za-z]//g' -e 's/\r//g' "$dir/console.raw" >"$dir/console"
    if grep -q "Initramfs unpacking failed" "$dir/console"; then
        fail "boot $boot: the kernel could not unpack the initramfs: $(grep -o 'Initramfs unpacking failed.*' "$dir/console")"
    fi
    if grep -q "KCHECK GUEST FAIL" "$dir/console"; then
        fail "boot $boot: the guest says: $(grep -o 'KCHECK GUEST FAIL.*' "$dir/console")"
    fi
    grep -q "^KCHECK GUEST DONE" "$dir/console" ||
        fail "boot $boot: the guest did not finish; see $dir/console"
    say "boot $boot took $seconds s; $(grep -o 'BASE-ADDR.*' "$dir/console")"

    "$replay" replay "$dir/qemu.log" "$dir/replay" >"$dir/report" || fail "replaying boot $boot failed"
    local number port command result before after writes
    while read -r number port command; do
        local name="$port $command" stem="$dir/replay/run-$number"
        grep -q "^run $number:" "$dir/report" || { problem "$number" "$name" "no marker in QEMU's log"; continue; }
        read -r result before after < <(sed -n "s/^KCHECK RUN $number STATUS \([0-9]*\) UPTIME \([0-9.]*\) \([0-9.]*\)$/\1 \2 \3/p" "$dir/console")
        sed -n "/^KCHECK RUN $number IMAGE$/,/^KCHECK RUN $number END$/p" "$dir/console" |
            grep -v '^KCHECK' | base64 -d >"$dir/guest/run-$number.pbm" 2>/dev/null || true
        sed -n "s/^KCHECK RUN $number SAYS //p" "$dir/console" >"$dir/guest/run-$number.out"
        local line
        line=$(grep "^run $number:" "$dir/report")
        writes=$(echo "$line" | sed 's/^run [0-9]*: \([0-9]*\) port writes.*/\1/')
        echo "$port $command $writes $before $after" >>"$dir/rates"
        say "boot $boot ${line}  [$name, lcdctl status $result]"
        if [ "$command" = test ]; then
            [ "$result" != 0 ] || problem "$number" "$name" "lcdctl test was not stopped by SIGTERM"
        else
            [ "$result" = 0 ] || problem "$number" "$name" "lcdctl failed with status $result: $(cat "$dir/guest/run-$number.out")"
        fi
        echo "$line" | grep -q " 0 unknown instructions," || problem "$number" "$name" "unknown instructions latched"
        echo "$line" | grep -q "E low at end" || problem "$number" "$name" "E is high at the end"
        "$replay" compare "$stem.pbm" "$dir/guest/run-$number.pbm" ||
            problem "$number" "$name" "the replayed image differs from the guest's own virtual image"
        local reference=$work/reference/$command.transactions
        if [ "$command" = test ]; then
            # The stop point depends on the guest's speed, so the host cannot run the same: the image is
            # compared with the guest's own, and the transactions must be the start of a full test's.
            local count
            count=$(wc -l <"$stem.transactions")
            [ "$count" -gt 0 ] || problem "$number" "$name" "the stopped test latched nothing"
            head -n "$count" "$reference" | cmp -s - "$stem.transactions" ||
                problem "$number" "$name" "the transactions are not the start of a full test's: $(diff "$reference" "$stem.transactions" | head -n 4 | tr '\n' ' ')"
        else
            "$replay" compare "$stem.pbm" "$work/reference/$command.pbm" ||
                problem "$number" "$name" "the replayed image differs from lcdctl --port none's"
            cmp -s "$reference" "$stem.transactions" ||
                problem "$number" "$name" "the module latched other transactions than on the virtual module: $(diff "$reference" "$stem.transactions" | head -n 4 | tr '\n' ' ')"
        fi
        # Direct I/O writes 16 bits (outw), so its control writes put a high byte at offset 3; the device
        # writes single bytes. This shows each run went through the backend it names.
        local words
        words=$(echo "$line" | sed 's/.* \([0-9]*\) 16-bit control writes.*/\1/')
        case "$port" in
            direct*) [ "$words" -gt 0 ] || problem "$number" "$name" "no 16-bit write: not direct I/O" ;;
            *) [ "$words" = 0 ] || problem "$number" "$name" "16-bit writes: direct I/O, not the device" ;;
        esac
        if [ "$port" = auto ]; then
            grep -q "/dev/parport0" "$dir/guest/run-$number.out" && grep -qi "$base" "$dir/guest/run-$number.out" ||
                problem "$number" "$name" "lcdctl --port auto did not say it uses the port at $base through /dev/parport0: $(cat "$dir/guest/run-$number.out")"
        fi
    done <"$rootfs/check/runs-$boot"
}

began=$SECONDS
start_boot 1 0x378
start_boot 2 0x278
wait
say "both boots done in $((SECONDS - began)) s"
check_boot 1 0x378
check_boot 2 0x278

# Port writes per second inside the (emulated) guest, per backend; /proc/uptime counts hundredths.
for boot in 1 2; do
    # The stopped test spends most of its time in pauses, so it is left out.
    awk -v boot="$boot" '$2 != "test" { w[$1] += $3; t[$1] += $5 - $4 }
        END { for (p in w) printf "kernel check: boot %s, --port %s: %d port writes in %.2f s, about %d writes/s\n",
              boot, p, w[p], t[p], (t[p] > 0 ? w[p] / t[p] : 0) }' "$work/boot$boot/rates"
done

total=$((SECONDS - started))
if [ "$failures" -gt 0 ]; then
    fail "$failures problems (above); logs in $work ($total s)"
fi
say "passed: every run's replayed image, transactions and E level as expected ($total s)"
