# shellcheck shell=bash
# Shell helpers shared by scripts/install-deps and scripts/install-deps-windows.
# Sourced, never run; the sourcing script sets "set -euo pipefail" itself.
#   log/die            messages on standard error, prefixed with the script's name
#   as_root            runs a command as root (directly or through sudo)
#   apt_get            apt-get, non-interactive, waiting up to 10 min for the dpkg lock
#   apt_update_once    "apt-get update" at most once per run (reset apt_updated=no to force)
#   install_packages   installs those of the named packages that are missing
#   ensure_deb_src     adds deb-src twins of the Debian APT sources when needed

tarn_script_name="$(basename "$0")"

log() { printf '%s: %s\n' "$tarn_script_name" "$*" >&2; }
die() {
    log "error: $*"
    exit 1
}

as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null 2>&1; then
        sudo "$@"
    else
        die "need root for: $* (run as root or install sudo)"
    fi
}

apt_get() {
    as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 "$@"
}

apt_updated=no
apt_update_once() {
    if [ "$apt_updated" = no ]; then
        apt_get update -qq
        apt_updated=yes
    fi
}

# missing_packages PKG...: prints those not fully installed ("pkg" or "pkg:arch").
missing_packages() {
    local pkg status
    for pkg in "$@"; do
        status="$(dpkg-query -W -f='${db:Status-Abbrev}' "$pkg" 2>/dev/null || true)"
        [ "${status:0:2}" = ii ] || printf '%s\n' "$pkg"
    done
}

# install_packages [APT-GET-INSTALL-OPTION...] -- PKG...: installs the missing ones;
# no APT call at all when every package is installed.
install_packages() {
    local options=()
    while [ "$#" -gt 0 ] && [ "$1" != -- ]; do
        options+=("$1")
        shift
    done
    [ "${1:-}" = -- ] && shift
    local missing
    mapfile -t missing < <(missing_packages "$@")
    if [ "${#missing[@]}" -eq 0 ]; then
        log "Debian packages: all installed"
        return
    fi
    log "Debian packages: installing ${missing[*]}"
    apt_update_once
    apt_get install -y -qq "${options[@]}" "${missing[@]}"
}

# ensure_deb_src PACKAGE UPSTREAM-VERSION: makes source packages fetchable. Debian 12
# ships only "Types: deb" entries: add deb-src twins of them (same URIs, suites,
# components and keyring) in a file of our own, unless APT knows PACKAGE's source
# package at UPSTREAM-VERSION already.
ensure_deb_src() {
    local probe_package="$1" probe_version="$2"
    # grep reads everything (no -q): an early exit would fail the pipe with SIGPIPE.
    if apt-cache showsrc "$probe_package" 2>/dev/null | grep "^Version: $probe_version-" >/dev/null; then
        return
    fi
    local sources_dir=/etc/apt/sources.list.d
    if [ -f "$sources_dir/debian.sources" ]; then
        local twin
        twin="$(awk 'BEGIN { RS = ""; ORS = "\n\n" }
                     {
                         n = split($0, lines, "\n"); deb = 0
                         for (i = 1; i <= n; i++)
                             if (lines[i] ~ /^Types:[ \t]*deb[ \t]*$/) { lines[i] = "Types: deb-src"; deb = 1 }
                         if (!deb) next
                         out = lines[1]
                         for (i = 2; i <= n; i++) out = out "\n" lines[i]
                         print out
                     }' \
                    "$sources_dir/debian.sources")"
        [ -n "$twin" ] || die "no 'Types: deb' entry in $sources_dir/debian.sources"
        log "adding $sources_dir/tarn-deb-src.sources"
        printf '%s\n' "$twin" | as_root tee "$sources_dir/tarn-deb-src.sources" >/dev/null
    elif [ -f /etc/apt/sources.list ]; then
        log "adding $sources_dir/tarn-deb-src.list"
        sed -n 's/^[ \t]*deb[ \t]/deb-src /p' /etc/apt/sources.list |
            as_root tee "$sources_dir/tarn-deb-src.list" >/dev/null
    else
        die "no APT sources found to derive a deb-src entry from"
    fi
    apt_updated=no
    apt_update_once
    apt-cache showsrc "$probe_package" 2>/dev/null | grep "^Version: $probe_version-" >/dev/null ||
        die "$probe_package $probe_version source package not available from APT"
}
