# Shared by the scripts: where things are, and the private Wine setup.
# shellcheck shell=bash
LUMENSTACK_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
export WINEPREFIX="${LUMENSTACK_WINEPREFIX:-$HOME/.cache/lumenstack/wine-prefix}"
export WINEDEBUG=-all
# No Mono or Gecko installer prompts when the prefix is created.
export WINEDLLOVERRIDES="mscoree,mshtml="
WINE64=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver

# A persistent wineserver: a cold one holds captured pipes open for seconds after every run.
wine_start() {
  "$WINESERVER" -p >/dev/null 2>&1 || true
  # One warm-up run so the first test does not pay for starting the prefix.
  "$WINE64" cmd /c exit 0 >/dev/null 2>&1 || true
}

wine_stop() {
  "$WINESERVER" -k >/dev/null 2>&1 || true
}

say() { printf '\n==> %s\n' "$*"; }
