#!/usr/bin/env bash
# The install step lays out the programs, their artwork under share/lanseeker and the model names
# under etc/lanseeker (both reached through links beside the programs), the command links, the
# desktop entry, the icon, the metainfo and the manual pages, and gives the programs exactly
# their capabilities; the uninstall target takes exactly that away again, the bin/lanseeker
# link and the folders the install created included, and leaves whatever else is under the
# prefix. A staged install (DESTDIR) is uninstalled from the stage, never from the real prefix.
set -euo pipefail
build=${1:?usage: install_test.sh BUILD-DIR}
# The install writes its manifest into the build folder.
[ -w "$build" ] || { echo "cannot write $build"; exit 77; }
prefix=$(mktemp -d)
stage=$(mktemp -d)
record=$build/lanseeker_installed.txt
trap 'rm -rf "$prefix" "$prefix.log" "$stage" "$record.real" "$record.real.folders"' EXIT
mkdir -p "$prefix/bin" "$prefix/share/man/man1"
touch "$prefix/bin/someone-elses" "$prefix/share/man/man1/someone-elses.1.gz"
cmake --install "$build" --prefix "$prefix" >"$prefix.log" 2>&1 || { cat "$prefix.log"; exit 1; }
fail=0
for path in lib/lanseeker/lanseeker lib/lanseeker/config/ModelName.ini etc/lanseeker/ModelName.ini \
    lib/lanseeker/Tools-Install/grant-capture.sh lib/lanseeker/Resources/UI/ButtonAboutActive.png \
    share/lanseeker/Resources/UI/ButtonAboutActive.png bin/lanseeker bin/lanseeker-logview bin/lanseeker-devsim \
    lib/lanseeker/lanseeker-cli bin/lanseeker-cli share/lanseeker/prometheus/lanseeker.rules.yml \
    share/applications/lanseeker.desktop share/icons/hicolor/256x256/apps/lanseeker.png \
    share/metainfo/org.lanseeker.lanseeker.metainfo.xml share/man/man1/lanseeker.1.gz \
    share/man/man1/lanseeker-logview.1.gz share/man/man1/lanseeker-devsim.1.gz share/man/man1/lanseeker-cli.1.gz; do
    [ -e "$prefix/$path" ] || { echo "missing: $path"; fail=1; }
done
for program in lanseeker lanseeker-cli; do
    [ "$(readlink -f "$prefix/bin/$program")" = "$(readlink -f "$prefix/lib/lanseeker/$program")" ] ||
        { echo "bin/$program does not lead to the program"; fail=1; }
done
[ -x "$prefix/lib/lanseeker/Tools-Install/grant-capture.sh" ] || { echo "the rights helper is not executable"; fail=1; }
for link in lib/lanseeker/Resources lib/lanseeker/config; do
    [ -L "$prefix/$link" ] || { echo "$link is not a link"; fail=1; }
done
[ ! -e "$prefix/lib/lanseeker/Tools-Install/README.md" ] || { echo "notes installed beside the programs"; fail=1; }
if [ "$(id -u)" -ne 0 ]; then
    # Only root can give the program its capabilities, so here there are none to look for.
    [ "$fail" -eq 0 ] || exit 1
    echo "install layout: PASSED; capabilities not checked: only root can set them"
    exit 77
fi
if command -v getcap >/dev/null; then
    # program and exactly the capabilities it needs (one more fails too); the command line
    # opens no log socket
    while read -r program needed; do
        caps=$(getcap "$prefix/lib/lanseeker/$program" | sed 's/.* //')
        [ "$caps" = "$needed" ] || { echo "$program: capabilities '$caps', expected '$needed'"; fail=1; }
    done <<'TABLE'
lanseeker cap_net_bind_service,cap_net_raw=ep
lanseeker-cli cap_net_raw=ep
TABLE
fi

# A staged install of the same prefix (as another build tree would make it) beside the real one:
# its uninstall empties the stage and leaves the real install as it is.
snapshot() { (cd "$prefix" && find . -mindepth 1 -printf '%p %y %s %l\n' | sort); }
before=$(snapshot)
mv "$record" "$record.real"
mv "$record.folders" "$record.real.folders"
DESTDIR=$stage cmake --install "$build" --prefix "$prefix" >"$prefix.log" 2>&1 || { cat "$prefix.log"; exit 1; }
[ -x "$stage$prefix/lib/lanseeker/lanseeker" ] || { echo "staged install missing"; fail=1; }
grep -qx "$stage$prefix/lib/lanseeker/lanseeker" "$record" || { echo "the record lacks the staged path"; fail=1; }
[ "$(snapshot)" = "$before" ] || { echo "the staged install changed the real prefix"; fail=1; }
cmake --build "$build" --target uninstall >"$prefix.log" 2>&1 || { cat "$prefix.log"; exit 1; }
[ "$(snapshot)" = "$before" ] || { echo "uninstalling the staged install changed the real prefix"; fail=1; }
left=$(cd "$stage" && find . -mindepth 1 | sort)
[ -z "$left" ] || { echo "left in the stage after uninstall: $(echo "$left" | wc -l) paths, e.g. $(echo "$left" | head -3 | tr '\n' ' ')"; fail=1; }

mv "$record.real" "$record"
mv "$record.real.folders" "$record.folders"
touch "$prefix/share/applications/someone-elses.desktop"
cmake --build "$build" --target uninstall >"$prefix.log" 2>&1 || { cat "$prefix.log"; exit 1; }
left=$(cd "$prefix" && find . -mindepth 1 | sort | tr '\n' ' ')
# What was there before stays; the folders the install created go, unless someone else's file is in one.
expected="./bin ./bin/someone-elses ./share ./share/applications ./share/applications/someone-elses.desktop ./share/man ./share/man/man1 ./share/man/man1/someone-elses.1.gz "
[ "$left" = "$expected" ] || { echo "after uninstall: $left"; fail=1; }
[ "$fail" -eq 0 ] && echo "install layout, capabilities, staged install and uninstall: PASSED"
exit "$fail"
