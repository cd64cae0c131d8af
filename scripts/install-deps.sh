#!/usr/bin/env bash
# Debian packages the build, the programs and the tests need.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends \
  build-essential g++ cmake ninja-build pkg-config \
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev \
  libgtest-dev \
  fonts-dejavu-core fonts-liberation qt6-translations-l10n \
  zlib1g-dev liblz4-dev
