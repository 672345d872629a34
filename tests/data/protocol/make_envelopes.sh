#!/usr/bin/env bash
# Remakes the envelope fixtures (*.hex) from the XML texts with the OpenSSL command line, so the
# tests check the engine's cipher against an independent implementation. Key text: key string +
# "ONSVVZ31642348GOMDGL" (the suffix upper-cased); zero padding to whole blocks; no PKCS#7.
set -euo pipefail
cd "$(dirname "$0")"

# envelope XML KEYSTRING IV OUT: IV empty for the form without prefix (zero IV).
envelope() {
    local xml=$1 keystring=$2 iv=$3 out=$4 padded size key
    key=$(printf '%sONSVVZ31642348GOMDGL' "$keystring" | xxd -p -c 64)
    padded=$(mktemp)
    cp "$xml" "$padded"
    size=$(stat -c %s "$xml")
    truncate -s $(((size + 15) / 16 * 16)) "$padded"
    {
        if [ -n "$iv" ]; then
            printf 'lsek2718' | xxd -p
            echo "$iv"
        fi
        openssl enc -aes-256-cbc -nopad -K "$key" -iv "${iv:-00000000000000000000000000000000}" -in "$padded" | xxd -p -c 32
    } >"$out"
    rm -f "$padded"
}

envelope discover_ack.xml 16B2A58162AD "" discover_ack.plain.hex
envelope discover_ack.xml 16B2A58162AD 0f1e2d3c4b5a69788796a5b4c3d2e1f0 discover_ack.iv.hex
envelope report_config.xml 001A2BC3D4FF 00112233445566778899aabbccddeeff report_config.iv.hex
envelope report_config.xml 001A2BC3D4FF "" report_config.plain.hex
envelope ack.xml 001A2BC3D4FF "" ack.plain.hex
envelope ack.xml 16B2A58162AD "" ack.any_device.hex
envelope authenticate_ack.xml 001A2BC3D4FF ffeeddccbbaa99887766554433221100 authenticate_ack.iv.hex
