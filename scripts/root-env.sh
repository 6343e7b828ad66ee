# A Debian root file system of the tests' own, made from Debian packages alone and
# entered as root of a user namespace of its own, with its own mounts (sourced by
# scripts/win32-env and scripts/wine10-env). The host's packages, architectures and
# binfmt table stay as they are, and every mount ends with the namespace.
# The sourcing script sets, before it calls root_env_main:
#   env_name      what the messages call it ("the 32-bit test environment")
#   env_cache     its folder under /var/cache/varnel (removed when the recipe changes)
#   env_suite     the Debian release debootstrap makes
#   env_recipe    the whole recipe: a change of it makes the environment again
#   env_prepare   a function run once after debootstrap, before env_install (may be empty)
#   env_install   the commands run inside, as root, to install what the tests need
#   env_emulation a function that prints 1 when its programs need qemu-i386, else 0
#   env_qemu      the qemu-i386 binary to register when env_emulation says 1
set -euo pipefail
root_env_scripts=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root_env_project=$(cd "$root_env_scripts/.." && pwd)

root_env_fail() { echo "${env_command:-root-env}: $*" >&2; exit 1; }

root_env_dir() { echo "$env_cache/$(echo "$env_recipe" | sha256sum | cut -c1-16)"; }

# Runs "$@" as root of a new user namespace (identity-mapped, so the root's owners
# stay who they are) with its own mount and process namespaces, the root's special
# file systems mounted, qemu registered when $1 is 1, and then chrooted.
root_env_enter() {
  local emulate=$1; shift
  local root sync
  root=$(root_env_dir)/root
  sync=$(mktemp -d)
  mkfifo "$sync/mapped"
  unshare --user --mount --pid --fork --kill-child bash -euc '
    sync=$1 root=$2 project=$3 emulate=$4 qemu=$5 name=$6; shift 6
    read -r _ < "$sync/mapped"
    mount --make-rprivate /
    mount --bind "$root" "$root"
    mount -t proc proc "$root/proc"
    if [ "$emulate" = 1 ]; then
      mount -t binfmt_misc binfmt_misc "$root/proc/sys/fs/binfmt_misc" \
        || { echo "$name: cannot mount binfmt_misc in a user namespace (needs Linux 6.7 or later)" >&2; exit 1; }
      # F: the kernel opens qemu now, so it needs no path inside the root.
      printf "%s" ":qemu-i386:M::\\x7fELF\\x01\\x01\\x01\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x02\\x00\\x03\\x00:\\xff\\xff\\xff\\xff\\xff\\xfe\\xfe\\x00\\xff\\xff\\xff\\xff\\xff\\xff\\xff\\xff\\xfe\\xff\\xff\\xff:$qemu:FPC" \
        > "$root/proc/sys/fs/binfmt_misc/register"
    fi
    mount --rbind /sys "$root/sys"
    mount --rbind /dev "$root/dev"
    mount -t tmpfs -o mode=1777 shm "$root/dev/shm"
    mount -t tmpfs -o mode=1777 tmp "$root/tmp"
    mount -t tmpfs -o mode=755 run "$root/run"
    cp -L /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
    mkdir -p "$root$project"
    mount --rbind "$project" "$root$project"
    exec chroot "$root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
      HOME=/root TERM="${TERM:-dumb}" CI="${CI:-}" DISPLAY="${DISPLAY:-}" "$@"
  ' "$env_command" "$sync" "$root" "$root_env_project" "$emulate" "${env_qemu:-}" "$env_command" "$@" &
  local pid=$!
  # The namespace exists once unshare has made it; then map every id to itself.
  for _ in $(seq 200); do
    [ "$(readlink "/proc/$pid/ns/user" 2>/dev/null)" != "$(readlink /proc/self/ns/user)" ] && break
    sleep 0.01
  done
  echo "0 0 4294967295" > "/proc/$pid/uid_map"
  echo "0 0 4294967295" > "/proc/$pid/gid_map"
  echo go > "$sync/mapped"
  local status=0
  wait "$pid" || status=$?
  rm -rf "$sync"
  return "$status"
}

root_env_make() {
  [ "$(id -u)" -eq 0 ] || root_env_fail "needs root (debootstrap, namespaces)"
  local dir
  dir=$(root_env_dir)
  [ -f "$dir/ready" ] && return 0
  local emulate t0 mirror
  emulate=$(env_emulation)
  t0=$(date +%s)
  echo "Making $env_name (once; kept in $env_cache)..."
  if ! command -v debootstrap >/dev/null; then
    apt-get update -qq || root_env_fail "apt-get update failed (see apt's message above)"
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap >/dev/null \
      || root_env_fail "could not install debootstrap (see apt's message above)"
  fi
  mirror=$("$root_env_scripts/apt-mirror") || root_env_fail "no Debian mirror in this machine's apt sources"
  # Environments of older recipes are of no further use.
  rm -rf --one-file-system "$env_cache"
  mkdir -p "$dir"
  debootstrap --variant=minbase "$env_suite" "$dir/root" "$mirror" > "$dir/debootstrap.log" 2>&1 || {
    tail -n 30 "$dir/debootstrap.log" >&2
    root_env_fail "debootstrap of $env_suite from $mirror failed (its log above)"
  }
  ROOT_ENV_MIRROR=$mirror env_prepare
  root_env_enter "$emulate" bash -euc "export DEBIAN_FRONTEND=noninteractive; $env_install" \
    || root_env_fail "installing into $env_name failed (see apt's messages above)"
  touch "$dir/ready"
  echo "Made $env_name ($(( $(date +%s) - t0 )) s)."
}

root_env_main() {
  case "${1:-}" in
  make)
    root_env_make
    ;;
  run)
    shift
    [ $# -gt 0 ] || root_env_fail "usage: scripts/$env_command run CMD..."
    root_env_make
    root_env_enter "$(env_emulation)" "$@"
    ;;
  *)
    root_env_fail "usage: scripts/$env_command make | run CMD..."
    ;;
  esac
}
