#!/usr/bin/env bash
# Builds what a Windows build of Tyld needs from Debian's archive alone: the MinGW-w64 cross
# compiler, Wine and NSIS (installed as packages), and Qt and iconv for x86_64-w64-mingw32
# (built from Debian's source packages into a cache outside the repository).
#
# The cache is keyed by the Qt version, the cross compiler's version and this script's content;
# when that key is already built the script only prints the SDK's folder and exits.
#   scripts/windows/sdk.sh            # prints the SDK folder (building it when missing)
#   TYLD_WIN_CACHE=DIR ...            # cache root (default /var/cache/tyld-win)
#   TYLD_WIN_NICE=N ...               # nice level of the Qt build (default 10)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
log() { echo "sdk.sh: $*" >&2; }

PKGS=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
      wine64 wine nsis dpkg-dev zip unzip xz-utils qt6-base-dev-tools libgtest-dev)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  log "installing ${missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then SUDO=(); else SUDO=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${SUDO[@]}" apt-get update -qq
  "${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
fi

triple=x86_64-w64-mingw32
# The host's moc, rcc and uic generate code for the cross build: the source must be the same version.
qt_deb=$(dpkg-query -W -f='${Version}' qt6-base-dev-tools)
gcc_ver=$($triple-g++-posix -dumpfullversion)
self_hash=$(sha256sum "$0" | cut -c1-12)
key="qt${qt_deb//[^A-Za-z0-9.]/_}-gcc$gcc_ver-$self_hash"
root=${TYLD_WIN_CACHE:-/var/cache/tyld-win}
sdk=$root/$key
if [ -f "$sdk/complete" ]; then echo "$sdk"; exit 0; fi

log "building $sdk (Qt $qt_deb, $triple-g++ $gcc_ver)"
mkdir -p "$root"
work=$(mktemp -d "$root/work.XXXXXX")
trap 'rm -rf "$work"' EXIT
rm -rf "$sdk"
mkdir -p "$sdk"
start=$(date +%s)

# Debian source packages through a private apt configuration: its own deb-src list and its
# own index folder under $work (both gone with it), so the system's apt sources never change.
fetch_source() {  # PACKAGE VERSION -> unpacked into $work/src-PACKAGE
  local apt=$work/apt
  local opts=(-o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/parts"
              -o "Dir::State::Lists=$apt/lists" -qq)
  if [ ! -d "$apt" ]; then
    mkdir -p "$apt/lists/partial" "$apt/parts"
    local codename signed=/usr/share/keyrings/debian-archive-keyring.gpg
    codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
    for suite in "debian $codename" "debian $codename-updates" "debian-security $codename-security"; do
      echo "deb-src [signed-by=$signed] http://deb.debian.org/${suite% *} ${suite#* } main"
    done > "$apt/sources.list"
    apt-get "${opts[@]}" update >&2
  fi
  mkdir -p "$work/dl-$1"
  (cd "$work/dl-$1" && apt-get "${opts[@]}" source --download-only "$1${2:+=$2}" >&2) ||
    log "some files of $1 could not be fetched; trying the upstream tarball alone"
  local dsc
  dsc=$(ls "$work/dl-$1"/*.dsc)
  if ! (cd "$work/dl-$1" && dpkg-source -x "$dsc" "$work/src-$1" >&2); then
    # Without Debian's part, the upstream tarball alone (enough for what is compiled here).
    rm -rf "$work/src-$1"
    mkdir -p "$work/src-$1"
    tar xf "$(ls "$work/dl-$1"/*.orig.tar.*)" -C "$work/src-$1" --strip-components=1
  fi
}

# The toolchain the Qt build uses; Tyld's own is cmake/mingw-w64.cmake in the repository.
cat > "$sdk/toolchain.cmake" <<TC
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER $triple-gcc-posix)
set(CMAKE_CXX_COMPILER $triple-g++-posix)
set(CMAKE_RC_COMPILER $triple-windres)
set(CMAKE_FIND_ROOT_PATH /usr/$triple)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
TC

# iconv: Debian has none for MinGW; node-iconv's source bundles GNU libiconv with its
# configured header. Built as a DLL so that the LGPL part stays a replaceable library.
log "iconv"
fetch_source node-iconv ""
src=$work/src-node-iconv
mkdir -p "$sdk/iconv/include" "$sdk/iconv/bin" "$sdk/iconv/lib" "$sdk/iconv/share/licenses"
$triple-gcc-posix -O2 -shared -o "$sdk/iconv/bin/libiconv-2.dll" \
  -Wl,--out-implib,"$sdk/iconv/lib/libiconv.dll.a" \
  -DICONV_CONST=const -DENABLE_EXTRA=1 -I"$src/support" \
  "$src/deps/libiconv/lib/iconv.c" "$src/support/localcharset.c" >&2
cp "$src/support/iconv.h" "$sdk/iconv/include/iconv.h"
cp /usr/share/common-licenses/LGPL-2.1 "$sdk/iconv/share/licenses/libiconv-LGPL-2.1.txt"

# Qt: only the modules and plugins Tyld uses.
log "qt6-base $qt_deb"
fetch_source qt6-base "$qt_deb"
nice_level=${TYLD_WIN_NICE:-10}
nice -n "$nice_level" cmake -S "$work/src-qt6-base" -B "$work/qt-build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$sdk/toolchain.cmake" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$sdk/qt" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DBUILD_SHARED_LIBS=ON -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DFEATURE_pkg_config=OFF \
  -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_xml=OFF \
  -DFEATURE_concurrent=OFF \
  -DINPUT_opengl=no -DFEATURE_opengl=OFF -DFEATURE_opengl_dynamic=OFF -DFEATURE_dynamicgl=OFF \
  -DFEATURE_vulkan=OFF -DFEATURE_egl=OFF -DFEATURE_tabletevent=OFF -DFEATURE_direct2d=ON \
  -DFEATURE_direct2d1_1=OFF -DFEATURE_freetype=ON -DFEATURE_system_freetype=OFF \
  -DFEATURE_harfbuzz=ON -DFEATURE_system_harfbuzz=OFF -DFEATURE_fontconfig=OFF \
  -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_doubleconversion=OFF \
  -DFEATURE_png=ON -DFEATURE_system_png=OFF -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF \
  -DFEATURE_zstd=OFF -DFEATURE_icu=OFF -DFEATURE_glib=OFF >&2
nice -n "$nice_level" cmake --build "$work/qt-build" -j"$(nproc)" >&2
cmake --install "$work/qt-build" >&2
mkdir -p "$sdk/qt/share/licenses"
cp "$work/src-qt6-base/LICENSES/"LGPL-3.0-only.txt "$work/src-qt6-base/LICENSES/"GPL-3.0-only.txt \
   "$sdk/qt/share/licenses/" 2>/dev/null || true
cp "$work/src-qt6-base/debian/copyright" "$sdk/qt/share/licenses/qt6-base-copyright"

echo "qt $qt_deb, $triple-g++ $gcc_ver, script $self_hash, built in $(( $(date +%s) - start )) s" \
  > "$sdk/complete"
log "done in $(( $(date +%s) - start )) s"
# Older keys are of no further use.
find "$root" -mindepth 1 -maxdepth 1 -name 'qt*' ! -name "$key" -exec rm -rf {} +
echo "$sdk"
