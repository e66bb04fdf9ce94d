#!/usr/bin/env bash
# Installs every Debian package that building, testing and running Vorn2 needs. Safe to run again:
# packages already present are left alone.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config git
    juce-modules-source                 # the framework (JUCE 7.0.5), with its CMake package
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    clang libclang-rt-14-dev            # fuzzing and sanitizer runs
    libexpat1-dev                       # the reader of host states, preset files and the settings file
    xvfb xauth x11-utils                # window tests and screenshots without a display
    libx11-dev libxtst-dev              # the test host's own X11 window, and pointer events in window tests
    libxcomposite-dev libxdamage-dev    # screenshots of the whole window, drawn whole, larger than the screen or not
    fonts-texgyre                       # source of the embedded font
    libasound2-dev libjack-jackd2-dev   # the standalone application's sound: ALSA, and JACK's header
    jackd2                              # the JACK server the standalone application's tests play on
    lilv-utils strace                   # checks of the LV2 bundle, and of what its build step writes
    libsndfile1-dev                     # vorn2 render's audio file input and output
    sox libsox-fmt-all opus-tools       # the render tests read every output back as sox users do
    liblilv-dev lv2-dev jalv jackd2     # our LV2 test host (lilv), and Vorn2.lv2 in jalv on a JACK server
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    echo "setup: installing ${missing[*]}" >&2
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
