#!/usr/bin/env bash
# CI's Windows part: the SDK (built when its cache is missing), the cross tree with warnings as
# errors, the GoogleTest suite under wine64, tyld-render.exe against the Linux tyld-render on
# the golden inputs, and the setup program installed, run and uninstalled in a fresh prefix.
# A failure outside Tyld's code (the Debian archive, building Qt, Wine's start) skips the part
# with a notice; so does a step whose script is not in the tree yet.
#   scripts/windows/ci.sh [LINUX_BUILD_DIR]      (default build; its tyld-render is the reference)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
linux_build=${1:-build}
run_start=$(date +%s)
step_start=$run_start
step() { local now; now=$(date +%s); echo "windows: $1 ($((now - step_start)) s, $((now - run_start)) s in all)"; step_start=$now; }
skip() { echo "windows: SKIPPED: $*"; exit 0; }
ready() { [ -x "scripts/windows/$1" ]; }

# What the comparisons need besides the SDK's packages.
need=()
for p in faketime locales poppler-utils python3 xvfb; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then SUDO=(); else SUDO=(sudo); fi
  DEBIAN_FRONTEND=noninteractive "${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null ||
    skip "could not install ${need[*]}"
fi

# Building Qt takes 17-30 minutes on a quiet machine; past the limit the part is skipped, so
# that a slow first build cannot take the run past CI's own limit (the cache is kept only
# when complete, and the next run builds it again).
sdk_limit=${TYLD_WIN_SDK_TIMEOUT:-40m}
sdk=$(timeout -k 30 "$sdk_limit" scripts/windows/sdk.sh) ||
  skip "the Windows SDK could not be built within $sdk_limit (Debian archive or Qt)"
export TYLD_WIN_SDK=$sdk
step "SDK $sdk"

# One fresh Wine prefix for the whole run.
export WINEPREFIX=${TYLD_CI_WINEPREFIX:-$(mktemp -d /tmp/tyld-ci-wine-XXXXXX)/prefix}
trap '/usr/lib/wine/wineserver -k 2>/dev/null || true' EXIT

# ccache, where there is one, makes a second run's cross build short.
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
[ -f build-win/build.ninja ] || cmake -S . -B build-win -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/scripts/windows/mingw-w64.cmake" -DTYLD_WIN_SDK="$sdk" \
  -DCMAKE_BUILD_TYPE=Release -DTYLD_WERROR=ON -DTYLD_BENCH=OFF ${launcher[@]+"${launcher[@]}"}
cmake --build build-win
step "cross build"

# Wine's own start-up is not Tyld's: a prefix that cannot be made skips the part. Its server
# and services stay up for the suite, started here with their output going nowhere: services
# a test program started would hold ctest's pipe open and stall it.
mkdir -p "$WINEPREFIX"
/usr/lib/wine/wineserver -p 600 </dev/null >/dev/null 2>&1 || true
/usr/lib/wine/wine64 wineboot --init </dev/null >/dev/null 2>&1 || skip "wine could not make a prefix"
touch "$WINEPREFIX/.tyld-ready"
(cd build-win && ctest -j2 --output-on-failure --timeout 900)
step "suite under wine64"

ready compare-render.sh || skip "compare-render.sh is not ready"

# The inputs compare-render.sh generates, or TYLD_GOLDEN_IN's files.
inputs=()
if [ -n "${TYLD_GOLDEN_IN:-}" ]; then inputs=("$TYLD_GOLDEN_IN"/*); fi
scripts/windows/compare-render.sh "$linux_build/src/render/tyld-render" build-win/src/render/tyld-render.exe ${inputs[@]+"${inputs[@]}"}
step "tyld-render.exe against Linux"

ready package.sh || skip "package.sh is not ready"
mapfile -t packages < <(scripts/windows/package.sh build-win)
setup=${packages[0]}
[ -f "$setup" ] || { echo "windows: package.sh made no setup program"; exit 1; }
step "setup program $(basename "$setup") ($(du -h "$setup" | cut -f1))"

# The setup program in a prefix of its own, as on a machine that never had Tyld; the suite's
# prefix has done its work.
/usr/lib/wine/wineserver -k 2>/dev/null || true
export WINEPREFIX; WINEPREFIX=$(mktemp -d /tmp/tyld-ci-setup-XXXXXX)/prefix
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
setup_prefix=$(dirname "$WINEPREFIX")
trap '"$wineserver" -k 2>/dev/null || true; rm -rf "$setup_prefix"' EXIT
# Wine's own start-up is not Tyld's: a prefix that cannot be made skips the part.
"$wine" wineboot --init </dev/null >/dev/null 2>&1 && "$wineserver" -w || skip "wine could not make a prefix"
programs=$WINEPREFIX/drive_c/Program\ Files
installed=$programs/Tyld
shortcut=$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start\ Menu/Programs/Tyld.lnk
before=$(mktemp)
find "$WINEPREFIX/drive_c" -path "$WINEPREFIX/drive_c/windows" -prune -o -print | sort >"$before"

"$wine" "$setup" /S </dev/null >/dev/null 2>&1
"$wineserver" -w
[ -f "$installed/tyld.exe" ] && [ -f "$installed/tyld-render.exe" ] && [ -f "$installed/uninstall.exe" ] ||
  { echo "windows: the setup program did not install Tyld"; ls -R "$programs" 2>/dev/null | head -20; exit 1; }
[ -f "$shortcut" ] || { echo "windows: no Start-menu entry"; exit 1; }
"$wine" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tyld' </dev/null >/dev/null 2>&1 ||
  { echo "windows: no uninstall entry"; exit 1; }
# Exactly the application folder package.sh laid out, and the uninstaller.
app=$(dirname "$setup")/Tyld-$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-win/CMakeCache.txt)
if ! diff <(cd "$app" && { find . -type f; echo ./uninstall.exe; } | sort) <(cd "$installed" && find . -type f | sort); then
  echo "windows: the installed files differ from $app"; exit 1
fi
# The data files are associated by default, mail files only when chosen.
"$wine" reg query 'HKLM\Software\Classes\.zpa' </dev/null 2>/dev/null | grep -q 'Tyld.DataFile' ||
  { echo "windows: .zpa is not associated with Tyld"; exit 1; }
if "$wine" reg query 'HKLM\Software\Classes\.eml' </dev/null 2>/dev/null | grep -q 'Tyld.MailFile'; then
  echo "windows: .eml was associated without being chosen"; exit 1
fi
# Output to a file: Wine's services started by the first programs of a prefix inherit the
# descriptors, and a pipe would stay open until they end.
"$wine" 'C:\Program Files\Tyld\tyld-render.exe' --version </dev/null >"$WINEPREFIX/version.txt" 2>&1 ||
  { echo "windows: the installed tyld-render.exe --version failed:"; cat "$WINEPREFIX/version.txt"; exit 1; }
version=$(tr -d '\r' <"$WINEPREFIX/version.txt")
echo "windows: installed tyld-render.exe --version: $version"
grep -qF "$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-win/CMakeCache.txt)" <<<"$version" ||
  { echo "windows: the installed program reports another version"; exit 1; }
step "silent install, tyld-render.exe --version"

"$wine" "C:\\Program Files\\Tyld\\uninstall.exe" /S </dev/null >/dev/null 2>&1
"$wineserver" -w
# The uninstaller runs from a copy of itself and returns at once: wait for it to finish.
for _ in $(seq 60); do [ -e "$installed" ] || break; sleep 1; done
after=$(mktemp)
find "$WINEPREFIX/drive_c" -path "$WINEPREFIX/drive_c/windows" -prune -o -print | sort >"$after"
# The uninstaller runs from a copy in the temporary folder, which Windows removes later.
left=$(comm -13 "$before" "$after" | grep -v -e '/users/[^/]*/Temp/' -e '/users/[^/]*/AppData/Local/Temp/' || true)
[ -z "$left" ] || { echo "windows: uninstalling left:"; echo "$left"; exit 1; }
for key in 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tyld' 'HKLM\Software\Tyld' \
           'HKLM\Software\Classes\.zpa' 'HKLM\Software\Classes\Tyld.DataFile'; do
  if "$wine" reg query "$key" </dev/null >/dev/null 2>&1; then echo "windows: uninstalling left $key"; exit 1; fi
done
step "silent uninstall: no file, shortcut or registry key left"
