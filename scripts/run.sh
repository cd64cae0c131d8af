#!/usr/bin/env bash
# Installs what is needed, builds, and starts ZIVUDO on the demo base
# ("scripts/run.sh korvalen" starts KORVALEN instead).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# The programs' own build: build/, without sanitizers or tests (scripts/test.sh
# keeps its sanitised test build in build-tests/, so neither undoes the other).
cmake -S . -B build -G Ninja -DSANITIZE=OFF -DBUILD_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"

export QIRSYST_HOME="${QIRSYST_HOME:-$HOME/.local/share/qirsyst}"
if [ -x build/bin/make_demo_base ] && [ ! -e "$QIRSYST_HOME/demo/livres.dbf" ]; then
  mkdir -p "$QIRSYST_HOME/demo"
  build/bin/make_demo_base "$QIRSYST_HOME/demo"
fi

# The product's settings file, with readable colours for the demo (text,
# window, text background, panel), written once.
if [ ! -e "$QIRSYST_HOME/QIR2.INI" ]; then
  mkdir -p "$QIRSYST_HOME"
  printf '[General]\r\ncouleur1=0\r\ncouleur2=10930928\r\ncouleur3=15007485\r\ncouleur4=12632256\r\n' > "$QIRSYST_HOME/QIR2.INI"
fi

program=zivudo
[ "${1:-}" = "korvalen" ] && program=korvalen
if [ -x "build/bin/$program" ]; then
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No display to show the window on: start it from a desktop session (or set DISPLAY)."
    exit 1
  fi
  exec "build/bin/$program"
fi
echo "build/bin/$program is not built yet; the libraries and tools are in build/bin."
