#!/usr/bin/env bash
# Runs a command inside the Debian 13 root, in namespaces of its own: its mounts (/proc, /sys,
# /dev, a fresh /run, /tmp and home, the folders the tests read) vanish with it, its processes all end
# when it ends (also when it is killed), and its network namespace keeps its X and Wayland
# sockets apart from the host's, whose abstract X sockets it would otherwise share.
# Usage: enter.sh ROOT_DIR [--bind DIR]... [--env NAME=VALUE]... COMMAND [ARG]...
# A bound DIR appears read-only at the same path inside; OUT, when set, is the host folder in
# which a folder of this run's own is the command's TMPDIR (/var/tmp/trevasc), so that a
# failure's screenshot outlives it; an empty one is removed at the end.
set -u
root=${1:?usage: enter.sh ROOT_DIR [--bind DIR]... [--env NAME=VALUE]... COMMAND...}
shift
binds=() envs=()
while [ $# -gt 0 ]; do
  case "$1" in
    --bind) binds+=("$2"); shift 2 ;;
    --env) envs+=("$2"); shift 2 ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || { echo "usage: enter.sh ROOT_DIR [--bind DIR]... COMMAND..."; exit 2; }
[ -f "$root/.trevasc-root" ] || { echo "FAIL: no Debian 13 root in $root (the test debian13.root makes it)"; exit 1; }
[ "$(id -u)" -eq 0 ] || { echo "FAIL: entering the Debian 13 root needs root"; exit 1; }
out=""
if [ -n "${OUT:-}" ]; then
  mkdir -p "$OUT" && out=$(mktemp -d "$OUT/run.XXXXXX") || { echo "FAIL: no folder in $OUT"; exit 1; }
  echo "# the root's /var/tmp/trevasc is $out"
fi

# Inside the new namespaces: the mounts, then the command as the only child of this shell, which
# is the namespace's first process: when it goes, every process left in the namespace goes.
inside() {
  set -e
  ip link set lo up 2>/dev/null || true
  mount --make-rprivate /
  mount -t proc proc "$root/proc"
  mount --rbind /sys "$root/sys"
  mount --rbind /dev "$root/dev"
  mount -t tmpfs -o mode=755 tmpfs "$root/run"
  mount -t tmpfs -o mode=1777 tmpfs "$root/tmp"
  # A home of its own too: what the desktops keep there (caches, settings) never reaches the next run.
  mount -t tmpfs -o mode=700 tmpfs "$root/root"
  local dir
  for dir in "${binds[@]}"; do
    mkdir -p "$root$dir"
    mount --bind "$dir" "$root$dir"
    mount -o remount,bind,ro "$root$dir"
  done
  mkdir -p "$root/var/tmp/trevasc"
  [ -z "$out" ] || mount --bind "$out" "$root/var/tmp/trevasc"
  set +e
  chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 \
    TMPDIR=/var/tmp/trevasc CI="${CI:-}" "${envs[@]}" "$@"
}
export -f inside
export root out
binds_text=$(declare -p binds) envs_text=$(declare -p envs)
export binds_text envs_text
unshare --mount --net --pid --fork --kill-child -- \
  bash -c 'eval "$binds_text"; eval "$envs_text"; inside "$@"' inside "$@"
code=$?
[ -z "$out" ] || rmdir "$out" 2>/dev/null
exit $code
