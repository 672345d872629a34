#!/usr/bin/env bash
# The install step lays out the program with its files, the command links, the desktop entry,
# the icon, the metainfo and the manual pages, and gives the program its capture capabilities;
# the uninstall target takes exactly that away again, the bin/lanseeker link included, and
# leaves whatever else is under the prefix.
set -euo pipefail
build=${1:?usage: install_test.sh BUILD-DIR}
# The install writes its manifest into the build folder.
[ -w "$build" ] || { echo "cannot write $build"; exit 77; }
prefix=$(mktemp -d)
trap 'rm -rf "$prefix" "$prefix.log"' EXIT
mkdir -p "$prefix/bin" "$prefix/share/man/man1"
touch "$prefix/bin/someone-elses" "$prefix/share/man/man1/someone-elses.1.gz"
cmake --install "$build" --prefix "$prefix" >"$prefix.log" 2>&1 || { cat "$prefix.log"; exit 1; }
fail=0
for path in lib/lanseeker/lanseeker lib/lanseeker/config/ModelName.ini lib/lanseeker/Tools-Install/grant-capture.sh \
    lib/lanseeker/Resources/UI/ButtonAboutActive.png bin/lanseeker bin/lanseeker-logview bin/lanseeker-devsim \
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
if [ "$(id -u)" -ne 0 ]; then
    # Only root can give the program its capabilities, so here there are none to look for.
    [ "$fail" -eq 0 ] || exit 1
    echo "install layout: PASSED; capabilities not checked: only root can set them"
    exit 77
fi
if command -v getcap >/dev/null; then
    # program and the capabilities it needs; the command line opens no log socket
    while read -r program needed; do
        caps=$(getcap "$prefix/lib/lanseeker/$program")
        for cap in $needed; do
            [[ $caps == *$cap* ]] || { echo "$program: capability $cap not set: $caps"; fail=1; }
        done
    done <<'TABLE'
lanseeker cap_net_raw cap_net_admin cap_net_bind_service
lanseeker-cli cap_net_raw cap_net_admin
TABLE
fi

cmake --build "$build" --target uninstall >"$prefix.log" 2>&1 || { cat "$prefix.log"; exit 1; }
left=$(cd "$prefix" && find . -mindepth 1 | sort | tr '\n' ' ')
expected="./bin ./bin/someone-elses ./lib ./share ./share/applications ./share/doc ./share/icons ./share/icons/hicolor ./share/icons/hicolor/256x256 ./share/icons/hicolor/256x256/apps ./share/man ./share/man/man1 ./share/man/man1/someone-elses.1.gz ./share/metainfo "
[ "$left" = "$expected" ] || { echo "after uninstall: $left"; fail=1; }
[ "$fail" -eq 0 ] && echo "install layout, capabilities and uninstall: PASSED"
exit "$fail"
