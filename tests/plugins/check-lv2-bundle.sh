#!/usr/bin/env bash
# The LV2 bundle as Debian's lilv tools find it through LV2_PATH:
#   check-lv2-bundle.sh LV2_FOLDER URI NAME MAKER VERSION MONO_URI MONO_NAME
# lv2ls lists the stereo plug-in (URI) and the mono one (MONO_URI) once each and nothing else; lv2info
# shows each with its name, the maker, a dynamics plug-in, its audio ports (2 in and 2 out, 1 in and
# 1 out), no author mail or homepage that is empty (lilv shows an empty one as a file of the bundle)
# and no preset without a name.
set -uo pipefail
folder=$1 uri=$2 name=$3 maker=$4 version=$5 mono_uri=$6 mono_name=$7
folder=$(cd "$folder" && pwd) || { echo "FAIL: no folder $1"; exit 1; }   # lilv takes absolute paths only
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

listed=$(LV2_PATH="$folder" lv2ls 2>&1)
for each in "$uri" "$mono_uri"; do
    count=$(grep -cxF "$each" <<<"$listed")
    [[ "$count" == 1 ]] || fail "lv2ls lists $each $count times:"$'\n'"$listed"
done
[[ "$(grep -c . <<<"$listed")" == 2 ]] || fail "lv2ls lists other plug-ins than the two:"$'\n'"$listed"

# check_plugin URI NAME CHANNELS
check_plugin() {
    local uri=$1 name=$2 channels=$3
    # The system's own LV2 bundles (/usr/lib/lv2) too, so that lilv knows the plug-in classes by name.
    local info
    info=$(LV2_PATH="$folder:/usr/lib/lv2" lv2info "$uri" 2>&1)
    echo "$info" | sed -n '1,12p'
    field() { sed -n "s/^[[:space:]]*$1:[[:space:]]*//p" <<<"$info" | head -1; }

    [[ "$(field Name)" == "$name" ]] || fail "$uri: lv2info name '$(field Name)', expected '$name'"
    [[ "$(field Author)" == "$maker" ]] || fail "$uri: lv2info author '$(field Author)', expected '$maker'"
    [[ "$(field Class)" == "Dynamics Plugin" ]] || fail "$uri: lv2info class '$(field Class)', expected 'Dynamics Plugin'"
    for property in "Author Email" "Author Homepage"; do
        local value
        value=$(field "$property")
        if grep -q "^[[:space:]]*$property:" <<<"$info" && [[ -z "$value" || "$value" == file:* ]]; then
            fail "$uri: lv2info $property is empty or a file: '$value'"
        fi
    done
    grep -q "^[[:space:]]*error" <<<"$info" && fail "$uri: lilv reported errors:"$'\n'"$(grep error <<<"$info")"

    # Audio ports: each "Port N:" block lists its types before its symbol.
    local ports
    ports=$(awk '
        /^[[:space:]]*Port [0-9]+:/ { inPort = 1; audio = 0; input = 0; output = 0; next }
        inPort && /lv2core#AudioPort/ { audio = 1 }
        inPort && /lv2core#InputPort/ { input = 1 }
        inPort && /lv2core#OutputPort/ { output = 1 }
        inPort && /^[[:space:]]*Symbol:/ { if (audio && input) ins++; if (audio && output) outs++; inPort = 0 }
        END { printf "%d in, %d out", ins, outs }' <<<"$info")
    [[ "$ports" == "$channels in, $channels out" ]] || fail "$uri: lv2info shows $ports audio ports, expected $channels in, $channels out"

    # Presets: each one's label on its own line after "Presets:", up to the first port.
    local presets
    presets=$(sed -n '/^[[:space:]]*Presets:/,/^[[:space:]]*Port 0:/p' <<<"$info" | sed '1s/^[[:space:]]*Presets:[[:space:]]*//;$d')
    while IFS= read -r line; do
        [[ "$line" =~ ^[[:space:]]+$ ]] && fail "$uri: lv2info lists a preset without a name"
    done <<<"$presets"
    echo "LV2 bundle: $uri is '$name' by '$maker' with $ports audio ports"
}

check_plugin "$uri" "$name" 2
check_plugin "$mono_uri" "$mono_name" 1

grep -q 'rdfs:label ""' "$folder"/*.lv2/manifest.ttl && fail "manifest.ttl holds a preset without a name"
releases=$(grep -cF "doap:revision \"$version\"" "$folder"/*.lv2/dsp.ttl)
[[ "$releases" == 2 ]] || fail "dsp.ttl gives the release $version $releases times, not once for each plug-in"

((failures == 0)) && echo "LV2 bundle: both plug-ins listed once"
exit $((failures != 0))
