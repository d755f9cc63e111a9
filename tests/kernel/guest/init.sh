#!/bin/busybox sh
# The emulated PC's first process: mounts the kernel's file systems, runs the rows of the case
# table for the boot named on the kernel command line (cases=NAME), reports on the second serial
# port and powers the machine off.
/bin/busybox --install -s /bin
export PATH=/bin
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t securityfs securityfs /sys/kernel/security
mount -t devtmpfs devtmpfs /dev
mkdir -p /tmp
mount -t tmpfs tmpfs /tmp
boot=$(sed -n 's/.*cases=\([a-z-]*\).*/\1/p' /proc/cmdline)
sh /cases.sh "$boot" /cases.table >/dev/ttyS1 2>&1
poweroff -f
