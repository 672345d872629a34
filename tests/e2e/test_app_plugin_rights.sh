#!/usr/bin/env bash
# End-to-end: a plugin of the user's own choosing gets no right. As uid 65534, a copy of lanseeker
# that carries the package's file capabilities starts in a private namespace with a probe plugin
# that Qt's environment names (QT_PLUGIN_PATH with QT_QPA_GENERIC_PLUGINS, then as the platform
# theme). Each probe writes the capability lines of the thread that loaded it; the test fails
# unless the probe loaded and the effective, permitted, inheritable and ambient sets are empty.
# Started by root, the program also empties the bounding set, so nothing it runs later gains a
# right either; an ordinary user's process cannot (that takes cap_setpcap, which nothing grants).
set -euo pipefail
build=${1:?usage: test_app_plugin_rights.sh BUILD-DIR}
here=$(cd "$(dirname "$0")" && pwd)
[ "$(id -u)" = 0 ] || { echo "test_app_plugin_rights: needs root for namespaces and setcap"; exit 77; }
for tool in setcap setpriv; do
    command -v "$tool" >/dev/null || { echo "test_app_plugin_rights: $tool is missing"; exit 77; }
done
probes=$build/rights-probe
for plugin in generic/librights_probe_generic.so platformthemes/librights_probe_theme.so; do
    [ -f "$probes/$plugin" ] || { echo "FAIL: the probe $probes/$plugin was not built"; exit 1; }
done
caps=$(sed -n 's/^lanseeker //p' "$here/../../packaging/postinst")
[ -n "$caps" ] || { echo "FAIL: no capabilities for lanseeker in packaging/postinst"; exit 1; }

# shellcheck source=single_ns_lib.sh
source "$here/single_ns_lib.sh"
work=$(mktemp -d)
ns=
pid=
cleanup() {
    if [ -n "$pid" ]; then
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    fi
    [ -n "$ns" ] && ip netns del "$ns" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP
single_ns_setup plugin-rights prz0 prz1
ns=$SINGLE_NS

chmod 755 "$work"
mkdir -p "$work/app"
cp -r "$build/bin/lanseeker" "$build/bin/Resources" "$build/bin/config" "$build/bin/Tools-Install" "$work/app/"
cp -r "$probes" "$work/plugins"
chmod -R a+rX "$work/app" "$work/plugins"
setcap "$caps" "$work/app/lanseeker" 2>/dev/null ||
    { echo "test_app_plugin_rights: this file system keeps no capabilities"; exit 77; }
# Each user's own private folders: without capabilities even root writes only where it owns.
for user in 0 65534; do
    mkdir -p "$work/u$user"
    mkdir -m 700 "$work/u$user/run" "$work/u$user/home" "$work/u$user/out"
    chown -R "$user:$user" "$work/u$user"
done

fail=0
# user | how the plugin is named | the file the probe writes | the sets that must be empty
cases=(
    "65534|QT_QPA_GENERIC_PLUGINS=rightsprobe|generic|CapInh CapPrm CapEff CapAmb"
    "65534|QT_QPA_PLATFORMTHEME=rightsprobe|theme|CapInh CapPrm CapEff CapAmb"
    "0|QT_QPA_GENERIC_PLUGINS=rightsprobe|generic|CapInh CapPrm CapEff CapAmb CapBnd"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r user naming kind fields <<<"$entry"
    out=$work/u$user/out/probe
    rm -f "$out.$kind"
    as_user=(setpriv --reuid="$user" --regid="$user" --clear-groups)
    [ "$user" = 0 ] && as_user=()
    ip netns exec "$ns" "${as_user[@]}" \
        env -i HOME="$work/u$user/home" XDG_RUNTIME_DIR="$work/u$user/run" TMPDIR="$work/u$user/run" QT_QPA_PLATFORM=offscreen \
        QT_PLUGIN_PATH="$work/plugins" "$naming" LANSEEKER_PROBE_OUT="$out" \
        "$work/app/lanseeker" >"$work/app.log" 2>&1 &
    pid=$!
    for _ in $(seq 100); do
        [ -s "$out.$kind" ] && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    sleep 0.2 # the probe writes its few lines at once; let it finish
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    pid=
    problems=()
    if [ ! -s "$out.$kind" ]; then
        problems+=("the probe did not load")
    else
        grep -q "^Uid:[[:space:]]*$user[[:space:]]" "$out.$kind" || problems+=("the probe did not run as uid $user")
        for field in $fields; do
            value=$(sed -n "s/^$field:[[:space:]]*//p" "$out.$kind")
            [ "$value" = 0000000000000000 ] || problems+=("$field ${value:-missing}")
        done
    fi
    if [ ${#problems[@]} -eq 0 ]; then
        echo "ok: uid $user, a $kind plugin ($naming) loaded with no capability ($fields empty)"
    else
        echo "FAILED: uid $user, $kind plugin ($naming): ${problems[*]}"
        sed 's/^/    probe: /' "$out.$kind" 2>/dev/null || true
        sed 's/^/    lanseeker: /' "$work/app.log"
        fail=1
    fi
done
[ "$fail" -eq 0 ] && echo "PASSED: no capability reaches a plugin"
exit "$fail"
