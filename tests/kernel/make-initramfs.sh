#!/usr/bin/env bash
# Builds the emulated PC's start-up file system for the kernel cases in $KERNEL_WORK: busybox,
# the parallel-port modules of the cached kernel, our guest programs and the case table. Also
# copies the kernel image there. Needs RELAY_CONSOLE, PEEK_REGISTER, AS_USER, CHILD_REPORT and
# RELAYS_OFF (the programs).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=${KERNEL_WORK:?}

for tool in qemu-system-x86_64 busybox dpkg-deb; do
    command -v "$tool" >/dev/null || { echo "make-initramfs: $tool is missing (scripts/install-deps.sh test)" >&2; exit 1; }
done
busybox=$(command -v busybox)
# The emulated PC has no C library: busybox must be the static one.
if ldd "$busybox" >/dev/null 2>&1; then
    echo "make-initramfs: $busybox is linked dynamically; install busybox-static" >&2
    exit 1
fi

kernel=$("$here/fetch-kernel.sh")

rm -rf "$work"
mkdir -p "$work"
root=$work/root
mkdir -p "$root"/{bin,dev,proc,sys,tmp,modules}
cp "$busybox" "$root/bin/busybox"
cp "$RELAY_CONSOLE" "$root/bin/relay-console"
cp "$PEEK_REGISTER" "$root/bin/peek-register"
cp "$AS_USER" "$root/bin/as-user"
cp "$CHILD_REPORT" "$root/bin/child-report"
cp "$RELAYS_OFF" "$root/bin/relays-off"
cp "$kernel"/*.ko "$root/modules/"
install -m 755 "$here/guest/init.sh" "$root/init"
cp "$here/guest/cases.sh" "$root/cases.sh"
cp "$here/cases.table" "$root/cases.table"
cp "$kernel/vmlinuz" "$work/vmlinuz"
(cd "$root" && find . | sort | busybox cpio -o -H newc 2>/dev/null) | gzip -1 >"$work/initrd.gz"
echo "initramfs of $(basename "$kernel"): $(du -h "$work/initrd.gz" | cut -f1)"
