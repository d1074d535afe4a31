#!/usr/bin/env bash
# Renders the same inputs with the Linux tyld-render and with tyld-render.exe under Wine, in
# every format, and compares: text byte for byte, PDFs by their text and page count, PNG
# pages within a small pixel difference (fonts are rasterised by different engines).
#   TYLD_WIN_SDK=DIR compare-render.sh LINUX_RENDER WINDOWS_RENDER.exe [INPUT...]
# Without inputs it renders those render-inputs.py writes. Prints one line per difference and
# a summary; exits 1 when anything differs. TYLD_COMPARE_KEEP=DIR keeps both sides' outputs.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
linux=$(readlink -f "$1"); windows=$(readlink -f "$2"); shift 2
work=$(mktemp -d /tmp/tyld-compare-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/locale"
if [ $# -eq 0 ]; then
  python3 "$here/render-inputs.py" "$work/in" || exit 1
  set -- "$work"/in/*
fi
# The footers print the date and time: both sides see the same one.
clock=(faketime -f '@2026-01-02 03:04:05 x0')
# Redirected, tyld-render.exe writes its messages in the ANSI code page, which Wine takes
# from the Unix locale: a Japanese one (built here, the system's locales untouched) makes it
# code page 932, as on a Japanese Windows, and the messages comparable.
japanese=()
if localedef -i ja_JP -f UTF-8 "$work/locale/ja_JP.UTF-8" >/dev/null 2>&1 ||
   [ -d "$work/locale/ja_JP.UTF-8" ]; then
  japanese=(env LOCPATH="$work/locale" LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8)
else
  echo "no Japanese locale could be built (package locales): messages are not compared"
fi

render() {  # SIDE NAME ARGS...   (ARGS use @OUT@ for the side's output folder)
  local side=$1 name=$2; shift 2
  local out=$work/$side args=()
  mkdir -p "$out"
  for a in "$@"; do args+=("${a//@OUT@/$out}"); done
  if [ "$side" = linux ]; then
    (cd "$work" && QT_QPA_PLATFORM=offscreen "${clock[@]}" "$linux" "${args[@]}" >"$out/$name.stdout" 2>"$out/$name.stderr")
  else
    (cd "$work" && "${japanese[@]}" "${clock[@]}" "$here/wine-run.sh" "$windows" "${args[@]}" >"$out/$name.stdout" 2>"$out/$name.stderr")
  fi
  local rc=$?
  # Windows' messages in UTF-8 as Linux writes them (without a Japanese locale only the exit code).
  if [ "$side" = windows ]; then
    if [ ${#japanese[@]} -gt 0 ]; then
      iconv -f CP932 -t UTF-8 "$out/$name.stderr" >"$out/$name.stderr.utf8" 2>/dev/null &&
        mv "$out/$name.stderr.utf8" "$out/$name.stderr"
    else
      : >"$out/$name.stderr"
    fi
  elif [ ${#japanese[@]} -eq 0 ]; then
    : >"$out/$name.stderr"
  fi
  echo "rc=$rc" >>"$out/$name.stderr"
}

for f in "$@"; do
  b=$(basename "$f")
  for side in linux windows; do
    render $side "$b.a.txt" --format txt --out - "$f"
    render $side "$b.a.land.txt" --format txt --orientation landscape --out - "$f"
    render $side "$b.a.lbr.txt" --format txt --line-break-rules on --out - "$f"
    render $side "$b.b.txt" --screen binary --format txt --out - "$f"
    render $side "$b.a.pdf" --out "@OUT@/$b.a.pdf" "$f"
    render $side "$b.b.pdf" --screen binary --out "@OUT@/$b.b.pdf" "$f"
    render $side "$b.a.png" --format png --dpi 40 --pages 1-2 --out "@OUT@/$b.a" "$f"
    render $side "$b.am.png" --format png --dpi 40 --pages 1-1 --mono --out "@OUT@/$b.am" "$f"
    render $side "$b.b.png" --screen binary --format png --dpi 40 --pages 1-1 --out "@OUT@/$b.b" "$f"
    case $b in
      *.eml) render $side "$b.dec" --format decoded --out - "$f" ;;
      utf8*) render $side "$b.u.txt" --utf8 --format txt --out - "$f"
             render $side "$b.u.png" --utf8 --format png --dpi 40 --pages 1-1 --out "@OUT@/$b.u" "$f" ;;
      coltag*) render $side "$b.c.txt" --coltag --format txt --out - "$f"
               render $side "$b.c.png" --coltag --format png --dpi 40 --pages 1-1 --out "@OUT@/$b.c" "$f" ;;
    esac
  done
done

differ=0 compared=0
for l in "$work"/linux/*; do
  n=$(basename "$l"); w=$work/windows/$n
  compared=$((compared + 1))
  if [ ! -e "$w" ]; then echo "missing on Windows: $n"; differ=$((differ + 1)); continue; fi
  case $n in
    *.pdf)
      for side in linux windows; do
        pdftotext -layout "$work/$side/$n" "$work/$side/$n.text" 2>/dev/null
        pdfinfo "$work/$side/$n" 2>/dev/null | grep '^Pages' >"$work/$side/$n.pages"
      done
      cmp -s "$l.text" "$w.text" || { echo "PDF text differs: $n"; differ=$((differ + 1)); }
      cmp -s "$l.pages" "$w.pages" || { echo "PDF page count differs: $n"; differ=$((differ + 1)); } ;;
    *.png)
      python3 "$here/png_diff.py" "$l" "$w" 0.005 || { echo "PNG differs: $n"; differ=$((differ + 1)); } ;;
    *.text|*.pages) ;;
    *)
      cmp -s "$l" "$w" || { echo "differs: $n"; diff <(head -c 2000 "$l" | iconv -f CP932 -t UTF-8 -c) <(head -c 2000 "$w" | iconv -f CP932 -t UTF-8 -c) | head -5; differ=$((differ + 1)); } ;;
  esac
done
echo "compared $compared outputs of $# inputs: $differ differ"
if [ -n "${TYLD_COMPARE_KEEP:-}" ]; then mkdir -p "$TYLD_COMPARE_KEEP" && cp -r "$work/linux" "$work/windows" "$TYLD_COMPARE_KEEP/"; fi
[ "$differ" -eq 0 ]
