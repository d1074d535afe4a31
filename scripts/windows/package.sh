#!/usr/bin/env bash
# Lays out Tyld's Windows application folder from a cross build and packs it twice: as the
# 64-bit setup program (NSIS) and as a zip, the copy that runs from any folder.
#   scripts/windows/package.sh [BUILD_DIR [OUT_DIR]]     (defaults build-win, BUILD_DIR/dist)
# Prints the paths of the setup program and the zip.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build-win}" && pwd)
out=${2:-$build/dist}
sdk=${TYLD_WIN_SDK:-$("$root/scripts/windows/sdk.sh")}
triple=x86_64-w64-mingw32
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || { echo "package.sh: $build is not a configured build tree" >&2; exit 1; }

app=$out/Tyld-$version
rm -rf "$app"
mkdir -p "$app"
cmake --install "$build" --prefix "$app" >/dev/null
runtime=$(dirname "$($triple-g++-posix -print-file-name=libstdc++-6.dll)")
cp "$sdk/qt/bin/"Qt6{Core,Gui,Widgets,PrintSupport}.dll "$sdk/iconv/bin/libiconv-2.dll" \
   "$runtime/libstdc++-6.dll" "$runtime/libgcc_s_seh-1.dll" "/usr/$triple/lib/libwinpthread-1.dll" "$app/"
mkdir -p "$app/platforms" "$app/styles" "$app/translations" "$app/licenses"
cp "$sdk/qt/plugins/platforms/"{qwindows,qoffscreen,qminimal}.dll "$app/platforms/"
cp "$sdk/qt/plugins/styles/qwindowsvistastyle.dll" "$app/styles/"
# Qt's own dialogs in Japanese (Debian's qt6-translations-l10n, the files are the same on Windows).
cp /usr/share/qt6/translations/qtbase_ja.qm "$app/translations/"
cat > "$app/qt.conf" <<'CONF'
[Paths]
Prefix = .
Plugins = .
Translations = translations
CONF
cp "$sdk/qt/share/licenses/"* "$sdk/iconv/share/licenses/"* "$app/licenses/"
cp /usr/share/doc/gcc-mingw-w64-base/copyright "$app/licenses/gcc-runtime-copyright"
cp /usr/share/doc/mingw-w64-common/copyright "$app/licenses/mingw-w64-copyright"
cat > "$app/licenses/README.txt" <<'TXT'
Tyld ships these libraries unchanged, as DLLs that can be replaced:
  Qt6*.dll, platforms/, styles/    Qt 6 (LGPL-3.0), built from Debian's qt6-base source
  libiconv-2.dll                   GNU libiconv (LGPL-2.1), from Debian's node-iconv source
  libstdc++-6.dll, libgcc_s_seh-1.dll   GCC runtime (GPL-3.0 with the GCC Runtime Library Exception)
  libwinpthread-1.dll              MinGW-w64 winpthreads (MIT)
The sources are those of Debian 12's packages of the same names and versions.
TXT
find "$app" -name '*.exe' -o -name '*.dll' | xargs $triple-strip --strip-unneeded

# The setup program installs exactly these files and removes exactly these again.
lists=$(mktemp -d)
trap 'rm -rf "$lists"' EXIT
win() { local p=${1//\//\\}; printf '%s' "$p"; }
(
  cd "$app"
  find . -type d | sort | while read -r d; do
    d=${d#./}; d=${d#.}
    echo "SetOutPath \"\$INSTDIR${d:+\\$(win "$d")}\""
    find "./$d" -maxdepth 1 -type f | sort | while read -r f; do
      echo "File \"$app/${f#./}\""
    done
  done
) > "$lists/files.nsh"
(
  cd "$app"
  find . -type f | sort | while read -r f; do echo "Delete \"\$INSTDIR\\$(win "${f#./}")\""; done
  find . -mindepth 1 -type d | sort -r | while read -r d; do echo "RMDir \"\$INSTDIR\\$(win "${d#./}")\""; done
) > "$lists/unfiles.nsh"

setup=$out/tyld-setup-$version.exe
makensis -V2 -DVERSION="$version" -DAPPDIR="$app" -DOUTFILE="$setup" \
  -DFILES="$lists/files.nsh" -DUNFILES="$lists/unfiles.nsh" "$root/packaging/windows/tyld.nsi" >&2
zip=$out/Tyld-$version-win64.zip
rm -f "$zip"
(cd "$out" && zip -qr -9 "$zip" "Tyld-$version")
echo "$setup"
echo "$zip"
