#!/usr/bin/env bash
# The Debian package: made with cpack, it holds the programs, the desktop entry, the icon, the
# AppStream metainfo and the manual pages in Debian's layout (data under /usr/share/lanseeker,
# the model names as a conffile in /etc/lanseeker), declares only run-time dependencies, has
# hardened binaries (hardening-check), passes lintian and the desktop and AppStream validators,
# gives the programs exactly their capabilities in postinst, keeps a local edit of the conffile
# over a reinstall, replaces the folders of the earlier layout with its links on upgrade and is
# taken away whole on purge. Installed into a throw-away root with dpkg, never into this
# machine's own system.
set -euo pipefail
build=${1:?usage: package_test.sh BUILD-DIR}
for tool in cpack dpkg dpkg-deb hardening-check objdump; do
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
    /usr/share/lanseeker/Resources/UI/ButtonAboutActive.png /usr/lib/lanseeker/Resources \
    /etc/lanseeker/ModelName.ini /usr/lib/lanseeker/config \
    /usr/lib/lanseeker/Tools-Install/grant-capture.sh /usr/lib/lanseeker/lanseeker-cli /usr/bin/lanseeker-cli \
    /usr/share/applications/lanseeker.desktop \
    /usr/share/icons/hicolor/256x256/apps/lanseeker.png /usr/share/metainfo/org.lanseeker.lanseeker.metainfo.xml \
    /usr/share/man/man1/lanseeker.1.gz /usr/share/man/man1/lanseeker-logview.1.gz \
    /usr/share/man/man1/lanseeker-devsim.1.gz /usr/share/doc/lanseeker/copyright /usr/share/doc/lanseeker/changelog.gz \
    /lib/systemd/system/lanseeker-watch.service /etc/default/lanseeker-watch \
    /usr/share/lanseeker/prometheus/lanseeker.rules.yml; do
    grep -qx "$path" "$work/contents.txt" || problem "the package lacks $path"
done
! grep -qE "e2e_driver|frame_injector|uishots|artgen|tests_|rights.probe" "$work/contents.txt" || problem "test programs in the package"
! grep -qE "^/usr/lib/.*\.(png|md|ini)$" "$work/contents.txt" || problem "data or documents under /usr/lib"
[ "$(dpkg-deb -I "$deb" conffiles | sort | tr '\n' ' ')" = "/etc/default/lanseeker-watch /etc/lanseeker/ModelName.ini " ] ||
    problem "the conffiles are not ModelName.ini and the watcher's options: $(dpkg-deb -I "$deb" conffiles)"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for needed in libqt6widgets6 libpcap0.8 libssl3 libtinyxml2 libcap-ng0 fonts-liberation libcap2-bin; do
    [[ $depends == *$needed* ]] || problem "Depends lacks $needed"
done
# The xcb platform plugin comes with libqt6gui6; qt6-qpa-plugins holds none the program needs.
[[ $depends != *qt6-qpa-plugins* ]] || problem "Depends names qt6-qpa-plugins"
[[ $depends != *-dev* ]] || problem "Depends names a development package"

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
# Every shipped program built with Debian's hardening flags. Debian 12's C start files carry no
# CET note, so no program linked there gets one and hardening-check cannot see -fcf-protection;
# its end-branch instructions in our code show it instead.
for program in usr/lib/lanseeker/lanseeker usr/lib/lanseeker/lanseeker-cli usr/bin/lanseeker-logview usr/bin/lanseeker-devsim; do
    hardening-check --nocfprotection "$work/x/$program" >"$work/hardening.txt" 2>&1 ||
        { cat "$work/hardening.txt"; problem "hardening-check $program"; }
    [ "$(objdump -d "$work/x/$program" | grep -c endbr64)" -gt 100 ] || problem "$program: no -fcf-protection"
done
# AppStream names every program the package puts on the PATH.
for program in $(sed -n 's|^/usr/bin/||p' "$work/contents.txt"); do
    grep -q "<binary>$program</binary>" "$work/x/usr/share/metainfo/org.lanseeker.lanseeker.metainfo.xml" ||
        problem "the metainfo does not provide $program"
done
if command -v lintian >/dev/null; then
    lintian --fail-on error "$deb" >"$work/lintian.txt" 2>&1 || { cat "$work/lintian.txt"; problem "lintian reports errors"; }
    grep "^E:" "$work/lintian.txt" && problem "lintian errors"
    # Data and documents belong under /usr/share, not beside the programs.
    lintian -I --pedantic "$deb" >"$work/lintian-info.txt" 2>&1 || true
    ! grep -E "image-file-in-usr-lib|documentation-outside-usr-share-doc|arch-independent-package-contents" \
        "$work/lintian-info.txt" || problem "lintian finds data or documents under /usr/lib"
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
    # exactly these, so that a right granted beyond them fails too
    while read -r program needed; do
        caps=$(getcap "$root/usr/lib/lanseeker/$program" | sed 's/.* //')
        [ "$caps" = "$needed" ] || problem "postinst gave $program '$caps', expected '$needed' $(cat "$work/dpkg.log")"
    done <<'TABLE'
lanseeker cap_net_bind_service,cap_net_raw=ep
lanseeker-cli cap_net_raw=ep
TABLE
fi
# The watcher stays disabled until the operator enables it.
[ -z "$(find "$root/etc" -name 'lanseeker-watch.service' 2>/dev/null)" ] || problem "the watch service was enabled"
# A local edit of the model names survives a reinstall of the package.
echo "; local edit" >>"$root/etc/lanseeker/ModelName.ini"
dpkg_root -i "$deb" >>"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; problem "dpkg -i again"; }
grep -q "^; local edit" "$root/etc/lanseeker/ModelName.ini" || problem "the reinstall replaced the edited ModelName.ini"
[ "$(readlink "$root/usr/lib/lanseeker/config")" = /etc/lanseeker ] || problem "config/ does not lead to /etc/lanseeker"
dpkg_root -P lanseeker >>"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; problem "dpkg -P"; }
left=$(cd "$root" && find . -mindepth 1 ! -path './var*' | sort)
[ -z "$left" ] || problem "left after purge: $left"

# An upgrade from a build before the Debian layout, which shipped Resources/ and config/ as
# folders beside the programs (remade here from this package), ends with the links in place.
old=$work/old
dpkg-deb -R "$deb" "$old"
rm "$old/usr/lib/lanseeker/Resources" "$old/usr/lib/lanseeker/config"
mv "$old/usr/share/lanseeker/Resources" "$old/usr/lib/lanseeker/Resources"
mkdir "$old/usr/lib/lanseeker/config"
mv "$old/etc/lanseeker/ModelName.ini" "$old/usr/lib/lanseeker/config/"
rm -r "$old/etc" "$old/usr/share/lanseeker" "$old/DEBIAN/conffiles" "$old/DEBIAN/preinst" "$old/DEBIAN/postrm" "$old/DEBIAN/md5sums"
sed -i '/dpkg-maintscript-helper/d' "$old/DEBIAN/postinst"
dpkg-deb -b "$old" "$work/old.deb" >/dev/null
rm -rf "$root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
dpkg_root -i "$work/old.deb" >"$work/upgrade.log" 2>&1 || { cat "$work/upgrade.log"; problem "dpkg -i of the old layout"; }
dpkg_root -i "$deb" >>"$work/upgrade.log" 2>&1 || { cat "$work/upgrade.log"; problem "dpkg -i over the old layout"; }
[ "$(readlink "$root/usr/lib/lanseeker/config")" = /etc/lanseeker ] || problem "upgrade: config/ is no link to /etc/lanseeker"
[ "$(readlink "$root/usr/lib/lanseeker/Resources")" = ../../share/lanseeker/Resources ] || problem "upgrade: Resources/ is no link"
[ -f "$root/usr/lib/lanseeker/Resources/UI/ButtonAboutActive.png" ] || problem "upgrade: the artwork is not reached"
[ -f "$root/etc/lanseeker/ModelName.ini" ] || problem "upgrade: /etc/lanseeker/ModelName.ini is missing"
backups=$(find "$root" -name '*.dpkg-backup')
[ -z "$backups" ] || problem "upgrade left $backups"
dpkg_root -P lanseeker >>"$work/upgrade.log" 2>&1 || { cat "$work/upgrade.log"; problem "dpkg -P after the upgrade"; }
left=$(cd "$root" && find . -mindepth 1 ! -path './var*' | sort)
[ -z "$left" ] || problem "left after purge of the upgrade: $left"

[ "$fail" -eq 0 ] && echo "PASSED: package contents, dependencies, validators, install and purge"
exit "$fail"
