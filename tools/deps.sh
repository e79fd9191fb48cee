#!/usr/bin/env bash
# Installs the Debian packages the build needs, quietly and only those that are missing.
set -euo pipefail
packages=(cmake ninja-build g++ make pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libcurl4-openssl-dev libfmt-dev libcli11-dev libstb-dev
  libcpp-httplib-dev zlib1g-dev
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libfontconfig-dev fonts-wqy-microhei xvfb xauth)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
if ! { $SUDO apt-get update -qq && $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"; } >/tmp/starnotes-apt.log 2>&1; then
  echo "error: could not install ${missing[*]} with apt-get (see /tmp/starnotes-apt.log)" >&2
  exit 1
fi
