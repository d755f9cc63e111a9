# A fresh Debian root for the package tests, made once with debootstrap (minbase) from this
# machine's own apt sources and kept in a cache outside the tree; each run works on an overlay of
# it, so the cached root stays as debootstrap left it. Sourced by package_install.sh; runs in a
# mount namespace of its own, so that no mount outlives the test, however it ends.
#   CONTROL_GRUA_DEBROOT_CACHE   where the cache lives (default ~/.cache/control-grua-debroot)

CACHE=${CONTROL_GRUA_DEBROOT_CACHE:-${XDG_CACHE_HOME:-${HOME:?}/.cache}/control-grua-debroot}
SUITE=$(. /etc/os-release && echo "$VERSION_CODENAME")

# The active apt source files of this machine.
host_sources() {
    local file
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
        [ -s "$file" ] && echo "$file"
    done
}

# The first mirror this machine uses for the suite itself (not -updates or -security).
host_mirror() {
    local file
    for file in $(host_sources); do
        case "$file" in
        *.sources)
            awk -v suite="$SUITE" '
                /^URIs:/ { uri = $2 }
                /^Suites:/ { for (i = 2; i <= NF; i++) if ($i == suite) found = uri }
                /^$/ { uri = "" }
                END { if (found) print found }' "$file" ;;
        *)
            sed 's/\[[^]]*\] *//' "$file" | awk -v suite="$SUITE" '$1 == "deb" && $3 == suite { print $2 }' ;;
        esac
    done | head -n1
}

# Runs a command in the root at $1 with the kernel's file systems it needs.
in_root() {
    local root=$1; shift
    chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"
}

# /proc, and a /dev of the root's own: what runs inside (maintainer scripts, udevadm) must not
# make or remove nodes in this machine's /dev.
mount_system() { # ROOT
    mount -t proc proc "$1/proc"
    mount -t tmpfs -o mode=0755 tmpfs "$1/dev"
    cp -a /dev/null /dev/zero /dev/full /dev/random /dev/urandom /dev/tty "$1/dev/"
    mkdir -m 1777 "$1/dev/shm"
    mkdir "$1/dev/pts"
    mount -t devpts -o newinstance,ptmxmode=0666 devpts "$1/dev/pts"
    ln -s pts/ptmx "$1/dev/ptmx"
    ln -s /proc/self/fd "$1/dev/fd"
}

unmount_under() { # DIR: every mount below DIR, deepest first
    local target
    for target in $(findmnt -rn -o TARGET | grep "^$1/" | sort -r); do
        umount "$target" 2>/dev/null || umount -l "$target"
    done
}

# Makes the cached root, once; later runs only refresh its package lists when a day old.
prepare_cached_root() {
    mkdir -p "$CACHE/archives/partial"
    exec 9>"$CACHE/lock"
    flock 9
    if [ ! -f "$CACHE/base/.complete" ]; then
        local mirror new=$CACHE/base.new
        mirror=$(host_mirror)
        [ -n "$mirror" ] || fail "no Debian mirror for $SUITE in this machine's apt sources"
        echo "Making a fresh $SUITE root from $mirror (once; kept in $CACHE)"
        unmount_under "$new"
        rm -rf --one-file-system "$new" "$CACHE/base"
        debootstrap --variant=minbase --cache-dir="$CACHE/archives" "$SUITE" "$new" "$mirror" >"$CACHE/debootstrap.log" 2>&1 ||
            fail "debootstrap failed: $(tail -n5 "$CACHE/debootstrap.log")"
        rm -f "$new/etc/apt/sources.list"
        local file key
        for file in $(host_sources); do
            cp "$file" "$new$file"
            for key in $(grep -ho 'Signed-By: *[^ ]*\|signed-by=[^] ]*' "$file" | sed 's/.*[:=] *//'); do
                [ -e "$new$key" ] || { mkdir -p "$(dirname "$new$key")"; cp "$key" "$new$key"; }
            done
        done
        touch "$new/.complete"
        mv "$new" "$CACHE/base"
    fi
    # debootstrap leaves the lists of the suite alone; apt reads every source once, and again
    # when a day old, so that what it downloads is still on the mirrors.
    if [ -z "$(find "$CACHE/base/.lists-updated" -mmin -1440 2>/dev/null)" ]; then
        cp /etc/resolv.conf "$CACHE/base/etc/resolv.conf"
        mount_system "$CACHE/base"
        in_root "$CACHE/base" apt-get update -qq || { unmount_under "$CACHE/base"; fail "apt-get update failed in the root"; }
        unmount_under "$CACHE/base"
        touch "$CACHE/base/.lists-updated"
    fi
    # Later runs may take it as their lower layer at the same time; none changes it meanwhile.
    flock -s 9
}

# Makes $ROOT: an overlay on the cached root, with /proc, /dev, the X sockets and the cache of
# downloaded packages.
enter_fresh_root() {
    ROOT=$WORK/root
    mkdir -p "$WORK/upper" "$WORK/overlay-work" "$ROOT"
    if ! mount -t overlay overlay -o "lowerdir=$CACHE/base,upperdir=$WORK/upper,workdir=$WORK/overlay-work" "$ROOT" 2>/dev/null; then
        cp -a "$CACHE/base/." "$ROOT"
    fi
    cp /etc/resolv.conf "$ROOT/etc/resolv.conf"
    mount_system "$ROOT"
    mount --bind "$CACHE/archives" "$ROOT/var/cache/apt/archives"
    mkdir -p /tmp/.X11-unix "$ROOT/tmp/.X11-unix"
    mount --bind /tmp/.X11-unix "$ROOT/tmp/.X11-unix"
}

leave_root() {
    [ -n "${WORK:-}" ] || return 0
    unmount_under "$WORK"
    if findmnt -rn -o TARGET | grep -q "^$WORK/"; then
        echo "something is still mounted under $WORK; it is left in place" >&2
        return 1
    fi
}
