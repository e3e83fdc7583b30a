#!/usr/bin/env bash
# Makes the Debian 13 root that the real-window tests run in, or keeps the one there while it is
# current (made by this script from the same package list and mirror), and installs the build's
# Debian package into it as a person would: apt resolves its dependencies.
# Usage: root.sh FOLDER BUILD_DIR
#   FOLDER/root is the root, FOLDER/deb the package made here with CPack, FOLDER/out what the
#   tests inside leave (screenshots of failures).
# The mirror is the one that this machine's own apt sources name; they are only read.
set -u
folder=${1:?usage: root.sh FOLDER BUILD_DIR}
build=${2:?usage: root.sh FOLDER BUILD_DIR}
root=$folder/root
suite=trixie
here=$(cd "$(dirname "$0")" && pwd)

die() { echo "FAIL: the Debian 13 root: $*"; exit 1; }
[ "$(id -u)" -eq 0 ] || die "making a root and entering it needs root"
mkdir -p "$folder/out" || die "cannot make $folder"
rm -rf "$folder/deb"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$folder/deb" >"$folder/cpack.log" 2>&1 ||
  { cat "$folder/cpack.log"; die "cpack made no package"; }
debs=("$folder"/deb/trevasc_*_amd64.deb)
deb=${debs[0]}
[ -f "$deb" ] || die "cpack made no amd64 package in $folder/deb"
command -v mmdebstrap >/dev/null || die "mmdebstrap is not installed (scripts/install-deps)"

# The archive of this machine's own release in its sources (deb822 files first, then the one-line
# form): the first that names the release itself, not its security or updates suite.
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
[ -n "$codename" ] || die "this machine's release has no code name (/etc/os-release)"
mirror() {
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk -v release="$codename" 'BEGIN{RS=""; FS="\n"} {
      uri=""; suites=""; types=""
      for (i = 1; i <= NF; i++) {
        if ($i ~ /^URIs:/) { uri = $i; sub(/^URIs:[ \t]*/, "", uri); sub(/[ \t].*/, "", uri) }
        if ($i ~ /^Suites:/) suites = $i
        if ($i ~ /^Types:/) types = $i
      }
      if (types ~ /(^|[ \t])deb([ \t]|$)/ && suites ~ ("[ \t]" release "([ \t]|$)") && uri != "") { print uri; exit }
    }' "$f"
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    awk -v release="$codename" '$1 == "deb" { n = 0
      for (i = 2; i <= NF; i++) if ($i !~ /^\[/ && $i !~ /\]$/ && $i !~ /=/) w[++n] = $i
      if (w[2] == release) { print w[1]; exit } }' "$f"
  done
}
uri=$(mirror | head -n1)
[ -n "$uri" ] || die "this machine's apt sources name no archive of its release ($codename) to take $suite from"

# What the tests need beside the program: X servers and tools, the window managers, the Wayland
# compositors with Xwayland, the runtime of the test helpers built on the build machine, and the
# package checks' tools.
mapfile -t packages < <(grep -v '^#' "$here/packages.txt" | tr -s ' \t' '\n' | sed '/^$/d')
# A change of this script, of the package list or of the mirror makes the root anew.
stamp="$suite $uri $(printf '%s\n' "${packages[@]}" | sort | tr '\n' ' ') $(sha256sum <"$0")"
stamp=$(sha256sum <<<"$stamp" | cut -c1-16)

if [ "$(cat "$root/.trevasc-root" 2>/dev/null)" != "$stamp" ]; then
  # Measured: 2.0 GB with every desktop and the compilers; a root that does not fit is a clear
  # failure before a byte is fetched.
  free_kb=$(df -Pk "$folder" | awk 'NR == 2 {print $4}')
  [ "${free_kb:-0}" -ge $((4 * 1024 * 1024)) ] || die "less than 4 GB free in $folder ($((${free_kb:-0} / 1024)) MB)"
  new="$root.new.$$"
  rm -rf "$new"
  trap 'rm -rf "$new"' EXIT
  echo "# making the Debian 13 root in $root ($((${#packages[@]})) packages and what they need)"
  start=$SECONDS
  include=$(IFS=,; echo "${packages[*]}")
  if ! mmdebstrap --mode=root --variant=apt --components=main \
      --aptopt='APT::Install-Recommends "false"' --include="$include" \
      --keyring=/usr/share/keyrings/debian-archive-keyring.gpg \
      "$suite" "$new" "deb $uri $suite main" >"$folder/root-make.log" 2>&1; then
    tail -n 30 "$folder/root-make.log" | sed 's/^/#   /'
    die "mmdebstrap could not make it (the mirror refused, a package is missing, or no space; log: $folder/root-make.log)"
  fi
  echo "# made in $((SECONDS - start)) s"
  rm -rf "$root"
  echo "$stamp" >"$new/.trevasc-root"
  mv "$new" "$root" || die "cannot move the new root to $root"
  trap - EXIT
fi

# The package, installed as a person installs a downloaded one; the one of an earlier run goes first.
cp "$deb" "$root/tmp/" || die "cannot copy the package into the root"
name=$(basename "$deb")
chroot "$root" sh -c "apt-get remove -y -q trevasc >/dev/null 2>&1; apt-get update -q && \
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends ./tmp/$name" \
  >"$root/tmp/install.log" 2>&1 || { sed 's/^/#   /' "$root/tmp/install.log"; die "apt could not install $name"; }
rm -f "$root/tmp/$name"
# The fonts' cache made once here: left to the tests, each first program of a run made it again
# beside the others under load, and a window then took over 20 s to appear.
chroot "$root" fc-cache -s >/dev/null 2>&1 || die "fc-cache failed in the root"
# What the tests inside run on.
release=$(cat "$root/etc/debian_version")
case "$release" in 13.*) ;; *) die "the root is Debian '$release', not 13" ;; esac
echo "# Debian $release: $(chroot "$root" dpkg-query -W -f='${Package} ${Version}, ' \
  trevasc libqt6core6t64 mutter kwin-x11 kwin-wayland gnome-shell xwayland | sed 's/, $//')"
