#!/usr/bin/env bash
# CI's Windows part: the SDK (built when its cache is missing), the cross tree with warnings as
# errors, the GoogleTest suite under wine64, tyld-render.exe against the Linux tyld-render on
# the golden inputs, and the setup program installed, run and uninstalled in a fresh prefix.
# A failure outside Tyld's code (the Debian archive, building Qt) skips the part with a notice.
#   scripts/windows/ci.sh [LINUX_BUILD_DIR]      (default build; its tyld-render is the reference)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
linux_build=${1:-build}
step_start=$(date +%s)
step() { local now; now=$(date +%s); echo "windows: $1 ($((now - step_start)) s)"; step_start=$now; }
skip() { echo "windows: SKIPPED: $*"; exit 0; }

# What the comparisons need besides the SDK's packages.
need=()
for p in faketime poppler-utils python3 xvfb; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then SUDO=(); else SUDO=(sudo); fi
  DEBIAN_FRONTEND=noninteractive "${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null ||
    skip "could not install ${need[*]}"
fi

sdk=$(scripts/windows/sdk.sh) || skip "the Windows SDK could not be built (Debian archive or Qt)"
export TYLD_WIN_SDK=$sdk
step "SDK $sdk"

# One fresh Wine prefix for the whole run.
export WINEPREFIX=${TYLD_CI_WINEPREFIX:-$(mktemp -d /tmp/tyld-ci-wine-XXXXXX)/prefix}
trap '/usr/lib/wine/wineserver -k 2>/dev/null || true' EXIT

[ -f build-win/build.ninja ] || cmake -S . -B build-win -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/scripts/windows/mingw-w64.cmake" -DTYLD_WIN_SDK="$sdk" \
  -DCMAKE_BUILD_TYPE=Release -DTYLD_WERROR=ON -DTYLD_BENCH=OFF
cmake --build build-win
step "cross build"

(cd build-win && ctest -j2 --output-on-failure --timeout 900)
step "suite under wine64"

golden=${TYLD_GOLDEN_IN:-/work/golden/in}
if [ -d "$golden" ]; then
  inputs=("$golden"/*)
else
  inputs=(tests/mail/fixtures/default_mixed.eml tests/mail/fixtures/hand_words.eml
          tests/mail/fixtures/compat32_iso2022jp_b64.eml packaging/icons/jp.tyld.Tyld-16.png
          README.md docs/ARCHITECTURE.md)
fi
scripts/windows/compare-render.sh "$linux_build/src/render/tyld-render" build-win/src/render/tyld-render.exe "${inputs[@]}"
step "tyld-render.exe against Linux"

mapfile -t packages < <(scripts/windows/package.sh build-win)
setup=${packages[0]}
step "setup program $(basename "$setup") ($(du -h "$setup" | cut -f1))"

wine=/usr/lib/wine/wine64
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
"$wine" "$setup" /S
/usr/lib/wine/wineserver -w
installed=$WINEPREFIX/drive_c/Program\ Files/Tyld
[ -f "$installed/tyld.exe" ] || { echo "windows: the setup program installed nothing"; exit 1; }
version=$("$wine" 'C:\Program Files\Tyld\tyld-render.exe' --version | tr -d '\r')
echo "windows: installed tyld-render.exe --version: $version"
grep -q "$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-win/CMakeCache.txt)" <<<"$version"
"$wine" 'C:\Program Files\Tyld\uninstall.exe' /S
/usr/lib/wine/wineserver -w
# The uninstaller runs from a copy of itself and returns at once: wait for it to finish.
for _ in $(seq 60); do [ -e "$installed" ] || break; sleep 1; done
[ ! -e "$installed" ] || { echo "windows: uninstalling left:"; find "$installed"; exit 1; }
step "silent install, tyld-render.exe --version, uninstall"
