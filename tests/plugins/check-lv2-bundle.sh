#!/usr/bin/env bash
# The LV2 bundle as Debian's lilv tools find it through LV2_PATH:
#   check-lv2-bundle.sh LV2_FOLDER URI NAME MAKER VERSION
# lv2ls lists the URI once; lv2info shows the name, the maker, a dynamics plug-in, no author mail or
# homepage that is empty (lilv shows an empty one as a file of the bundle) and no preset without a name.
set -uo pipefail
folder=$1 uri=$2 name=$3 maker=$4 version=$5
folder=$(cd "$folder" && pwd) || { echo "FAIL: no folder $1"; exit 1; }   # lilv takes absolute paths only
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

listed=$(LV2_PATH="$folder" lv2ls 2>&1)
count=$(grep -cxF "$uri" <<<"$listed")
[[ "$count" == 1 ]] || fail "lv2ls lists $uri $count times:"$'\n'"$listed"

# The system's own LV2 bundles (/usr/lib/lv2) too, so that lilv knows the plug-in classes by name.
info=$(LV2_PATH="$folder:/usr/lib/lv2" lv2info "$uri" 2>&1)
echo "$info" | sed -n '1,12p'
field() { sed -n "s/^[[:space:]]*$1:[[:space:]]*//p" <<<"$info" | head -1; }

[[ "$(field Name)" == "$name" ]] || fail "lv2info name '$(field Name)', expected '$name'"
[[ "$(field Author)" == "$maker" ]] || fail "lv2info author '$(field Author)', expected '$maker'"
[[ "$(field Class)" == "Dynamics Plugin" ]] || fail "lv2info class '$(field Class)', expected 'Dynamics Plugin'"
for property in "Author Email" "Author Homepage"; do
    value=$(field "$property")
    if grep -q "^[[:space:]]*$property:" <<<"$info" && [[ -z "$value" || "$value" == file:* ]]; then
        fail "lv2info $property is empty or a file: '$value'"
    fi
done
grep -q "^[[:space:]]*error" <<<"$info" && fail "lilv reported errors:"$'\n'"$(grep error <<<"$info")"

# Presets: each one's label on its own line after "Presets:", up to the first port.
presets=$(sed -n '/^[[:space:]]*Presets:/,/^[[:space:]]*Port 0:/p' <<<"$info" | sed '1s/^[[:space:]]*Presets:[[:space:]]*//;$d')
while IFS= read -r line; do
    [[ "$line" =~ ^[[:space:]]+$ ]] && fail "lv2info lists a preset without a name"
done <<<"$presets"
grep -q 'rdfs:label ""' "$folder"/*.lv2/manifest.ttl && fail "manifest.ttl holds a preset without a name"

grep -qF "doap:revision \"$version\"" "$folder"/*.lv2/dsp.ttl || fail "dsp.ttl does not give the release $version"

((failures == 0)) && echo "LV2 bundle: $uri is '$name' by '$maker', listed once"
exit $((failures != 0))
