#!/usr/bin/env bash
# Puts Debian's kernel and the four parallel-port modules the kernel cases need in a cache outside
# the tree, fetched once with apt-get download, and prints the cache folder that holds them:
# vmlinuz, parport.ko, parport_pc.ko, ppdev.ko and lp.ko (plain: busybox's insmod reads no other).
set -euo pipefail

cache=${XDG_CACHE_HOME:-$HOME/.cache}/control-grua-kernel
mkdir -p "$cache"
exec 9>"$cache/.lock"
flock 9 # one fetch at a time, whoever else runs the kernel tests

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)

# The kernel package the distribution's metapackage points at (linux-image-6.1.0-N-amd64), or
# nothing while apt has no package lists.
package_name() {
    { apt-cache depends linux-image-amd64 2>/dev/null || true; } |
        sed -n 's/^ *Depends: \(linux-image-[0-9][^ ]*-amd64\)$/\1/p' | head -n 1
}

# Unpacks the kernel image and the modules of package file $1 into folder $2.
unpack() {
    local deb=$1 into=$2 tree
    tree=$(mktemp -d "$cache/tree.XXXXXX")
    dpkg-deb --fsys-tarfile "$deb" |
        tar -x -C "$tree" --wildcards './boot/vmlinuz-*' \
            '*/kernel/drivers/parport/parport.ko*' '*/kernel/drivers/parport/parport_pc.ko*' \
            '*/kernel/drivers/char/ppdev.ko*' '*/kernel/drivers/char/lp.ko*'
    mkdir -p "$into"
    cp "$tree"/boot/vmlinuz-* "$into/vmlinuz"
    local module
    for module in parport parport_pc ppdev lp; do
        local found
        found=$(find "$tree" -name "$module.ko*" -path '*/kernel/drivers/*' | head -n 1)
        [ -n "$found" ] || { echo "fetch-kernel: $module is not in $deb" >&2; return 1; }
        case "$found" in
        *.ko) cp "$found" "$into/$module.ko" ;;
        *.ko.xz) xz -dc "$found" >"$into/$module.ko" ;;
        *.ko.zst) zstd -qdc "$found" >"$into/$module.ko" ;;
        *.ko.gz) gzip -dc "$found" >"$into/$module.ko" ;;
        *) echo "fetch-kernel: unknown compression of $found" >&2; return 1 ;;
        esac
    done
    rm -rf "$tree"
}

# Downloads package $1 and unpacks it into the cache; false when apt-get cannot fetch it.
fetch() {
    local package=$1 download
    download=$(mktemp -d "$cache/download.XXXXXX")
    chmod 755 "$download" # apt's download user writes here
    if ! (cd "$download" && apt-get download -qq "$package" >apt.log 2>&1); then
        cat "$download/apt.log" >&2
        rm -rf "$download"
        return 1
    fi
    local staging="$cache/$package.new"
    rm -rf "$staging"
    unpack "$download"/*.deb "$staging"
    rm -rf "$download" "${cache:?}/$package"
    mv "$staging" "$cache/$package"
}

package=$(package_name)
if [ -z "$package" ]; then
    # No package lists yet (a fresh machine): a kernel cached earlier will do, or else lists.
    cached=$(find "$cache" -mindepth 2 -maxdepth 2 -name vmlinuz -printf '%h\n' 2>/dev/null | sort -V | tail -n 1)
    if [ -n "$cached" ]; then
        echo "$cached"
        exit 0
    fi
    "${sudo[@]}" apt-get update -qq
    package=$(package_name)
    [ -n "$package" ] || { echo "fetch-kernel: apt knows no linux-image-amd64" >&2; exit 1; }
fi
if [ ! -f "$cache/$package/lp.ko" ]; then
    echo "fetch-kernel: downloading $package into $cache" >&2
    if ! fetch "$package"; then
        # Lists too old for the mirror: refresh them once and try again.
        "${sudo[@]}" apt-get update -qq
        package=$(package_name)
        fetch "$package"
    fi
fi
echo "$cache/$package"
