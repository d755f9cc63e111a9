#!/usr/bin/env bash
# Boots the emulated PC that runs the rows of one boot of the case table (software emulation, no
# KVM) and prints its report; fails only when the PC did not get through every row.
# Usage: boot.sh BOOT (plain: the kernel as it boots by default; lockdown: lockdown=integrity;
# moved: the only parallel port at 0x278).
set -euo pipefail
boot=$1
work=${KERNEL_WORK:?}

# The pc machine's parallel port is at 0x378; moved has none there, only one at 0x278, as a PC
# whose port the BIOS placed elsewhere.
parallel=(-parallel "file:$work/$boot.parallel")
case "$boot" in
plain) options= ;;
lockdown) options=lockdown=integrity ;;
moved)
    options=
    parallel=(-parallel none -chardev "file,id=lpt,path=$work/$boot.parallel" -device isa-parallel,iobase=0x278,irq=5,chardev=lpt)
    ;;
*) echo "boot.sh: unknown boot $boot" >&2; exit 2 ;;
esac

report=$work/$boot.report
console=$work/$boot.console
rm -f "$report" "$console"
started=$(date +%s)
# The pc machine's parallel port is at 0x378; what it prints goes to a file nobody reads. The
# emulated PC ends with this script, however the script ends.
status=0
setpriv --pdeathsig KILL timeout 150 setpriv --pdeathsig KILL qemu-system-x86_64 -machine pc -m 256 -display none -monitor none -no-reboot -nic none \
    -kernel "$work/vmlinuz" -initrd "$work/initrd.gz" \
    -append "console=ttyS0 quiet panic=-1 cases=$boot $options" \
    -serial "file:$console" -serial "file:$report" "${parallel[@]}" || status=$?
tr -d '\r' <"$report" >"$report.txt" 2>/dev/null || true
mv "$report.txt" "$report"
cat "$report"
echo "($boot: $(($(date +%s) - started)) s)"
if [ "$status" -ne 0 ] || ! grep -qx "END $boot" "$report"; then
    echo "boot.sh: the emulated PC did not get through its cases (status $status); its console:" >&2
    tail -n 40 "$console" >&2
    exit 1
fi
