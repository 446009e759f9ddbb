#!/usr/bin/env bash
# The packages as a lab's administrator meets them: installed with apt, their
# programs run (run_installed.sh --plot, as root), removed and then purged,
# and nothing of theirs left behind (every path `dpkg -L` named that no other
# package owns is gone, and no file or folder named after the suite is left).
# On this machine, or with --clean-machine in a fresh minimal Debian made
# with debootstrap from the mirror that this machine's apt sources name.
# Usage: install_and_remove.sh [--clean-machine] SUITE_DEB PLOT_DEB   (as root)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
clean_machine=false
if [[ "${1:-}" == --clean-machine ]]; then clean_machine=true; shift; fi
suite=$(realpath "$1")
plot=$(realpath "$2")
packages=(pi-suite pi-suite-plot)

fail() { echo "install_and_remove: $*" >&2; exit 1; }
started=$SECONDS
lap() { echo "install_and_remove: $1 ($((SECONDS - started)) s in all)"; }

work=$(mktemp -d "${TMPDIR:-/var/tmp}/pi-packages.XXXXXX")
root=/
mounted=()
clean_up() {
  for point in "${mounted[@]}"; do umount "$point" || true; done
  rm -rf --one-file-system "$work"
}
trap clean_up EXIT

# The first Debian mirror in the machine's apt sources (one-line or deb822
# form) that serves this machine's release.
mirror_of_this_machine() {
  local codename=$1 sources=()
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [[ -f "$file" ]] && sources+=("$file")
  done
  [[ ${#sources[@]} -gt 0 ]] || return 0
  awk -v codename="$codename" '
    /^[[:space:]]*deb[[:space:]]/ {
      for (i = 2; i <= NF; i++) if ($i !~ /^\[/ && $i !~ /\]$/ && $i !~ /=/) break
      if ($(i + 1) == codename) { print $i; exit }
    }
    FNR == 1 || /^[[:space:]]*$/ { if (found && binary && uris != "") { print uris; exit } found = binary = 0; uris = "" }
    /^Types:/ { binary = $0 ~ /[[:space:]]deb([[:space:]]|$)/ }
    /^URIs:/ { uris = $2 }
    /^Suites:/ { for (i = 2; i <= NF; i++) if ($i == codename) found = 1 }
    END { if (found && binary && uris != "") print uris }
  ' "${sources[@]}" | head -n 1
}

if $clean_machine; then
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  mirror=$(mirror_of_this_machine "$codename")
  [[ -n "$mirror" ]] || fail "no mirror for $codename in the apt sources"
  root="$work/root"
  debootstrap --variant=minbase "$codename" "$root" "$mirror" > "$work/debootstrap.log" 2>&1 ||
    { tail -n 20 "$work/debootstrap.log" >&2; fail "debootstrap $codename from $mirror"; }
  mount -t proc proc "$root/proc"
  mounted=("$root/proc")
  lap "debootstrap --variant=minbase $codename from $mirror"
fi

in_root() {
  if [[ "$root" == / ]]; then
    env PATH=/usr/sbin:/usr/bin:/sbin:/bin "$@"
  else
    chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 "$@"
  fi
}
apt=(apt-get -y -q -o DPkg::Lock::Timeout=300)
# apt's own lines go to a log, shown when it fails.
apt_in_root() {
  in_root env DEBIAN_FRONTEND=noninteractive "${apt[@]}" "$@" 2> "$work/apt.log" ||
    { tail -n 20 "$work/apt.log" >&2; fail "apt-get $*"; }
}
installed() { [[ "$(in_root dpkg-query -W -f='${Status}' "$1" 2> /dev/null)" == "install ok installed" ]]; }

# The packages and the checks where the root's apt and dpkg see them.
mkdir -p "$root/var/tmp/pi-packages"
cp "$suite" "$plot" "$here/run_installed.sh" "$root/var/tmp/pi-packages/"
inside=/var/tmp/pi-packages
for package in "${packages[@]}"; do
  if installed "$package"; then apt_in_root remove "$package" > /dev/null; fi
done

if $clean_machine; then
  apt_in_root update > /dev/null
  # pi-suite alone, as apt installs it by default (with what it recommends),
  # brings no Python; pi-suite-plot brings matplotlib.
  apt_in_root install "$inside/$(basename "$suite")" > "$work/suite.txt"
  installed python3 && fail "installing pi-suite brought python3: $(grep -i 'newly installed' "$work/suite.txt")"
  lap "pi-suite installed: $(grep -h 'newly installed\|additional disk space' "$work/suite.txt" | tr '\n' ' ')"
  apt_in_root install --no-install-recommends "$inside/$(basename "$plot")" > "$work/plot.txt"
  lap "pi-suite-plot installed: $(grep -h 'newly installed\|additional disk space' "$work/plot.txt" | tr '\n' ' ')"
else
  apt_in_root install "$inside/$(basename "$suite")" "$inside/$(basename "$plot")" > /dev/null
fi
for package in "${packages[@]}"; do installed "$package" || fail "$package is not installed"; done
in_root dpkg -L "${packages[@]}" | awk '/^\// && $0 != "/."' | sort -u > "$work/listed.txt"

in_root bash "$inside/run_installed.sh" /usr/bin --plot
lap "the programs and pi_plot --quick ran"

# Every path the packages had is gone, unless another package owns it (a
# shared folder such as /usr/share/man/man1).
check_nothing_left() {
  local path
  while read -r path; do
    [[ -e "$root$path" || -L "$root$path" ]] || continue
    if [[ -d "$root$path" && ! -L "$root$path" ]] && in_root dpkg-query -S "$path" > /dev/null 2>&1; then continue; fi
    fail "after $1, $path is left: $(ls -A "$root$path" 2> /dev/null | tr '\n' ' ')"
  done < "$work/listed.txt"
}
apt_in_root remove "${packages[@]}" > /dev/null
check_nothing_left "apt-get remove"
# Without configuration files nothing of the packages stays for a purge: it
# gets them installed again.
apt_in_root install "$inside/$(basename "$suite")" "$inside/$(basename "$plot")" > /dev/null
apt_in_root purge "${packages[@]}" > /dev/null
check_nothing_left "apt-get purge"
for package in "${packages[@]}"; do
  status=$(in_root dpkg-query -W -f='${Status}' "$package" 2> /dev/null || true)
  [[ -z "$status" || "$status" == "unknown ok not-installed" ]] || fail "after purge, $package is $status"
done
rm -rf "$root/var/tmp/pi-packages"
left=$(find "$root/usr/bin" "$root/usr/lib" "$root/usr/share" "$root/etc" "$root/var/lib/dpkg" -xdev \
         \( -name 'pi_suite*' -o -name 'pi-suite*' -o -name 'pi_plot*' -o -name 'pi_bounds*' \
            -o -name 'pi_montecarlo*' -o -name 'pi_polygon*' -o -name 'pi_quadrature*' -o -name ipi.dat \) \
         -print 2> /dev/null | head -n 5)
[[ -z "$left" ]] || fail "after purge, these are left: $left"
lap "removed and purged, nothing left"
