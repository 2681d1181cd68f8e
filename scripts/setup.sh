#!/usr/bin/env bash
# Installs, on a Debian 12 machine as root and without questions, every Debian package that the
# build and the tests need, and fetches the Debian source packages that the build compiles
# itself (Lua 5.1 and tolua++) into a cache folder outside the checkout. Does nothing when all
# of it is there.
set -euo pipefail

# One package a line in debian-packages.txt ('#' starts a comment).
mapfile -t packages < <(sed -e 's/#.*//' -e '/^[[:space:]]*$/d' "$(dirname "$0")/debian-packages.txt")

# What external/ builds on, kept outside the checkout: "source" entries are Debian source
# packages (`apt-get source`, unpacked with Debian's patches applied), "binary" entries are
# Debian packages unpacked without being installed (`apt-get download`, `dpkg-deb -x`), so that
# nothing they depend on (the system's own Lua) comes onto the machine. Each entry names the
# folder it makes; the versions are Debian 12's, and a newer one needs its folder here and in
# the recipe that uses it.
#   lua5.1: compiled with our patch into the one Lua of the process (external/lua).
#   libtolua++5.1-dev: its PIC static runtime library, linked into our tolua++ library against
#     our Lua (external/tolua); Debian's tolua++ source archives are not served here.
source_cache=${ORVELII_SOURCE_CACHE:-/var/cache/orvelii/src}
fetches=(
  "source|lua5.1|lua5.1-5.1.5"
  "binary|libtolua++5.1-dev|libtolua++5.1-dev_1.0.93-5"
)

export DEBIAN_FRONTEND=noninteractive
apt_updated=0
apt_update() {
  if ((apt_updated == 0)); then
    apt-get update -qq
    apt_updated=1
  fi
}

# Adds deb-src beside every deb entry of the machine's own Debian sources, so that
# `apt-get source` can fetch from the same archives the binary packages come from.
enable_deb_src() {
  local changed=0
  local file=/etc/apt/sources.list.d/debian.sources
  if [ -f "$file" ] && grep -qE '^Types:[[:space:]]*deb[[:space:]]*$' "$file"; then
    sed -i -E 's/^Types:[[:space:]]*deb[[:space:]]*$/Types: deb deb-src/' "$file"
    changed=1
  fi
  file=/etc/apt/sources.list
  if [ -f "$file" ]; then
    # For each active "deb ..." line of Debian's own archives (suite of this release, component
    # main) without a matching "deb-src ..." line, add one after it.
    local tmp codename
    codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
    tmp=$(mktemp)
    awk -v codename="$codename" '
      function debian_line(line,   f, n, i, suite, main) {
        sub(/\[[^]]*\][[:space:]]*/, "", line)
        n = split(line, f, /[[:space:]]+/)
        suite = f[3]; main = 0
        for (i = 4; i <= n; i++) if (f[i] == "main") main = 1
        return main && codename != "" && index(suite, codename) == 1
      }
      { lines[NR] = $0 }
      /^deb-src[[:space:]]/ { rest = $0; sub(/^deb-src[[:space:]]+/, "", rest); have[rest] = 1 }
      END {
        for (i = 1; i <= NR; i++) {
          print lines[i]
          if (lines[i] ~ /^deb[[:space:]]/ && debian_line(lines[i])) {
            rest = lines[i]; sub(/^deb[[:space:]]+/, "", rest)
            if (!(rest in have)) { print "deb-src " rest; have[rest] = 1; added = 1 }
          }
        }
        exit added ? 10 : 0
      }' "$file" >"$tmp" && rc=0 || rc=$?
    if ((rc == 10)); then
      cat "$tmp" >"$file"
      changed=1
    elif ((rc != 0)); then
      rm -f "$tmp"
      return "$rc"
    fi
    rm -f "$tmp"
  fi
  if ((changed)); then
    echo "setup: enabled deb-src entries"
    apt_updated=0
  fi
}

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  apt_update
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

need_sources=0
need_deb_src=0
for entry in "${fetches[@]}"; do
  if [ ! -d "$source_cache/${entry##*|}" ]; then
    need_sources=1
    [ "${entry%%|*}" = source ] && need_deb_src=1
  fi
done

if ((need_sources)); then
  ((need_deb_src)) && enable_deb_src
  apt_update
  mkdir -p "$source_cache"
  for entry in "${fetches[@]}"; do
    IFS='|' read -r kind name folder <<<"$entry"
    [ -d "$source_cache/$folder" ] && continue
    echo "setup: fetching $name ($kind) into $source_cache"
    # Work in a scratch folder so that an interrupted fetch leaves no half-made folder behind.
    scratch=$(mktemp -d "$source_cache/.fetch.XXXXXX")
    trap 'rm -rf "$scratch"' EXIT
    if [ "$kind" = source ]; then
      (cd "$scratch" && apt-get -o APT::Sandbox::User=root source -qq "$name" >/dev/null)
    else
      (cd "$scratch" && apt-get -o APT::Sandbox::User=root download -qq "$name" >/dev/null &&
         dpkg-deb -x "$(ls ./*.deb)" "$folder")
    fi
    if [ ! -d "$scratch/$folder" ]; then
      echo "setup: fetching $name did not give $folder" >&2
      exit 1
    fi
    mv "$scratch/$folder" "$source_cache/$folder"
    rm -rf "$scratch"
    trap - EXIT
  done
fi
