#!/usr/bin/env bash
# Runs a cross-built Windows program under wine64 with the SDK's and the compiler's DLLs on
# its path: the emulator of the cross tree's tests, and a way to start tyld.exe by hand.
#   TYLD_WIN_SDK=DIR scripts/windows/wine-run.sh build-win/tests/mail/tyld_mail_tests.exe
# WINEPREFIX defaults to one prefix per user for these runs (made on first use).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
sdk=${TYLD_WIN_SDK:?TYLD_WIN_SDK names the SDK built by sdk.sh}
export WINEPREFIX=${WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/tyld-wine}
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko prompt; nothing here needs them.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
wine=/usr/lib/wine/wine64

if [ ! -f "$WINEPREFIX/.tyld-ready" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  # Several tests may start at once; one of them makes the prefix.
  (
    flock 9
    if [ ! -f "$WINEPREFIX/.tyld-ready" ]; then
      "$wine" wineboot --init </dev/null >/dev/null 2>&1
      /usr/lib/wine/wineserver -w </dev/null >/dev/null 2>&1
      touch "$WINEPREFIX/.tyld-ready"
    fi
  ) 9>"$WINEPREFIX.lock"
fi
# A server that outlives each program: a new one per run would cost seconds per test. Its
# output goes nowhere, or a caller reading this program's output would wait for it.
/usr/lib/wine/wineserver -p 600 </dev/null >/dev/null 2>&1 || true

windows_path() { local p=${1//\//\\}; printf 'Z:%s' "$p"; }
runtime=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")
path="$(windows_path "$sdk/qt/bin");$(windows_path "$sdk/iconv/bin");$(windows_path "$runtime")"
path+=";$(windows_path /usr/x86_64-w64-mingw32/lib)"
export WINEPATH="$path${WINEPATH:+;$WINEPATH}"

# Wine drops variables named QT_*; it passes WINEQT_* on as QT_*.
while IFS= read -r name; do
  export "WINE$name=${!name}"
done < <(compgen -e | grep '^QT_' || true)
# The offscreen platform of Windows Qt reads fonts from one folder only: the same Japanese
# faces the Linux tests use.
if [ -z "${WINEQT_QPA_FONTDIR:-}" ]; then
  fonts="$WINEPREFIX/tyld-fonts"
  if [ ! -d "$fonts" ]; then
    mkdir -p "$fonts.new"
    ln -sf /usr/share/fonts/opentype/ipafont-gothic/*.ttf /usr/share/fonts/opentype/ipafont-mincho/*.ttf \
      /usr/share/fonts/truetype/dejavu/DejaVuSans*.ttf "$fonts.new/" 2>/dev/null || true
    mv -T "$fonts.new" "$fonts" 2>/dev/null || rm -rf "$fonts.new"
  fi
  export WINEQT_QPA_FONTDIR; WINEQT_QPA_FONTDIR=$(windows_path "$fonts")
fi
[ -t 1 ] && exec "$wine" "$@"
# Wine's services and desktop start with the first program a new server sees and keep that
# program's output open while they run: a caller reading it through a pipe (ctest listing
# the tests) would wait for them. The output goes to files, passed on once the program ends.
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
rc=0
"$wine" "$@" >"$out" 2>"$err" || rc=$?
cat "$out"
cat "$err" >&2
exit "$rc"
