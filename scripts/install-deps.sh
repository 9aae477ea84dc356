#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing.
set -euo pipefail

packages=(g++ cmake ninja-build qt6-base-dev libxkbcommon-dev libcli11-dev libgtest-dev googletest
  nlohmann-json3-dev libmimalloc-dev pkg-config libgraphviz-dev
  libpugixml-dev libabsl-dev)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd="sudo"; fi
  echo "Installing: ${missing[*]}"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}"
fi

# The tests check the SARIF logs with the SARIF Multitool's validator, an npm
# package (npm may come from elsewhere than Debian: it is only asked for when
# there is none).
if ! command -v sarif-multitool-linux >/dev/null 2>&1; then
  sudo_cmd=""
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd="sudo"; fi
  if ! command -v npm >/dev/null 2>&1; then
    $sudo_cmd apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq npm
  fi
  echo "Installing: @microsoft/sarif-multitool-linux"
  $sudo_cmd npm install --global --no-fund --no-audit @microsoft/sarif-multitool-linux
fi
