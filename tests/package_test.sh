#!/usr/bin/env bash
# The Debian package: made with cpack, it holds the programs, the desktop entry, the icon, the
# AppStream metainfo and the manual pages, declares only run-time dependencies, passes lintian
# and the desktop and AppStream validators, gives the program its capabilities in postinst and
# is taken away whole on purge. Installed into a throw-away root with dpkg, never into this
# machine's own system.
set -euo pipefail
build=${1:?usage: package_test.sh BUILD-DIR}
for tool in cpack dpkg dpkg-deb; do
    command -v "$tool" >/dev/null || { echo "package_test: $tool is missing"; exit 77; }
done
[ "$(id -u)" = 0 ] || { echo "package_test: dpkg --root needs root"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/out/lanseeker_*.deb)
fail=0
problem() { echo "FAILED: $*"; fail=1; }

dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$work/contents.txt"
for path in /usr/lib/lanseeker/lanseeker /usr/bin/lanseeker /usr/bin/lanseeker-logview /usr/bin/lanseeker-devsim \
    /usr/lib/lanseeker/Resources/UI/ButtonAboutActive.png /usr/lib/lanseeker/config/ModelName.ini \
    /usr/lib/lanseeker/Tools-Install/grant-capture.sh /usr/lib/lanseeker/lanseeker-cli /usr/bin/lanseeker-cli \
    /usr/share/applications/lanseeker.desktop \
    /usr/share/icons/hicolor/256x256/apps/lanseeker.png /usr/share/metainfo/org.lanseeker.lanseeker.metainfo.xml \
    /usr/share/man/man1/lanseeker.1.gz /usr/share/man/man1/lanseeker-logview.1.gz \
    /usr/share/man/man1/lanseeker-devsim.1.gz /usr/share/doc/lanseeker/copyright /usr/share/doc/lanseeker/changelog.gz \
    /lib/systemd/system/lanseeker-watch.service /etc/default/lanseeker-watch \
    /usr/share/lanseeker/prometheus/lanseeker.rules.yml; do
    grep -qx "$path" "$work/contents.txt" || problem "the package lacks $path"
done
! grep -qE "e2e_driver|frame_injector|uishots|artgen|tests_" "$work/contents.txt" || problem "test programs in the package"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for needed in libqt6widgets6 libpcap0.8 libssl3 libtinyxml2 libcap-ng0 qt6-qpa-plugins fonts-liberation libcap2-bin; do
    [[ $depends == *$needed* ]] || problem "Depends lacks $needed"
done
[[ $depends != *-dev* ]] || problem "Depends names a development package"
[ "$(dpkg-deb -I "$deb" conffiles)" = /etc/default/lanseeker-watch ] || problem "the watcher's options are no conffile"

# Desktop entry and metainfo as shipped.
mkdir "$work/x"
dpkg-deb -x "$deb" "$work/x"
if command -v desktop-file-validate >/dev/null; then
    out=$(desktop-file-validate "$work/x/usr/share/applications/lanseeker.desktop" 2>&1) || problem "desktop-file-validate: $out"
    [ -z "$out" ] || problem "desktop-file-validate: $out"
fi
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$work/x/usr/share/metainfo/org.lanseeker.lanseeker.metainfo.xml" >"$work/as.txt" 2>&1 ||
        { cat "$work/as.txt"; problem "appstreamcli validate"; }
fi
if command -v lintian >/dev/null; then
    lintian --fail-on error "$deb" >"$work/lintian.txt" 2>&1 || { cat "$work/lintian.txt"; problem "lintian reports errors"; }
    grep "^E:" "$work/lintian.txt" && problem "lintian errors"
fi
[ -x "$work/x/usr/lib/lanseeker/Tools-Install/grant-capture.sh" ] || problem "the rights helper is not executable"

# Install into a throw-away root; the maintainer scripts run outside it with DPKG_ROOT set.
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
dpkg_root() { dpkg --root="$root" --force-script-chrootless --force-depends --log=/dev/null "$@"; }
dpkg_root -i "$deb" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; problem "dpkg -i into the throw-away root"; }
[ -L "$root/usr/bin/lanseeker" ] || problem "bin/lanseeker is not a link"
[ "$(readlink -f "$root/usr/bin/lanseeker")" = "$root/usr/lib/lanseeker/lanseeker" ] || problem "bin/lanseeker leads elsewhere"
if command -v getcap >/dev/null; then
    caps=$(getcap "$root/usr/lib/lanseeker/lanseeker")
    for cap in cap_net_raw cap_net_admin cap_net_bind_service; do
        [[ $caps == *$cap* ]] || problem "postinst did not grant $cap: '$caps' $(cat "$work/dpkg.log")"
    done
fi
# The watcher stays disabled until the operator enables it.
[ -z "$(find "$root/etc" -name 'lanseeker-watch.service' 2>/dev/null)" ] || problem "the watch service was enabled"
dpkg_root -P lanseeker >>"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; problem "dpkg -P"; }
left=$(cd "$root" && find . -mindepth 1 ! -path './var*' | sort)
[ -z "$left" ] || problem "left after purge: $left"

[ "$fail" -eq 0 ] && echo "PASSED: package contents, dependencies, validators, install and purge"
exit "$fail"
