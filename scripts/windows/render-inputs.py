#!/usr/bin/env python3
"""Writes the inputs that compare-render.sh renders on both systems into OUTDIR: Shift-JIS
text (LF and CRLF, tabs, half-width kana, long lines), UTF-8 text, colour tags, odd bytes,
binary data, the empty and one-byte files, and mails from the mail tests' fixtures. The
same bytes on every run, so that CI needs nothing outside the repository.
  render-inputs.py OUTDIR"""
import pathlib
import random
import shutil
import sys

out = pathlib.Path(sys.argv[1])
out.mkdir(parents=True, exist_ok=True)
root = pathlib.Path(__file__).resolve().parents[2]


def sjis(text):
    return text.encode("cp932")


lines = []
for i in range(400):
    if i % 5 == 0:
        lines.append(f"\tTAB\tseparated\t{i}\tcols")
    elif i % 5 == 1:
        lines.append(f"日本語の行です。カタカナ、ｶﾀｶﾅ、漢字{i}")
    elif i % 5 == 3:
        lines.append("長い行" * 60)
    else:
        lines.append("" if i % 7 == 2 else f"ASCII line {i}: the quick brown fox ～①Ⅱ")
(out / "sjis.txt").write_bytes(sjis("\n".join(lines) + "\n"))
(out / "sjis_crlf.txt").write_bytes(sjis("\r\n".join(lines) + "\r\n"))

(out / "utf8.txt").write_text(
    "".join(f"UTF-8 の行 {i}：「テスト」①②ⅠⅡ～−😀 é\n" for i in range(300)), encoding="utf-8")

tags = []
for i in range(200):
    tags.append(f"<R>赤い行{i}<B>青<K>黒 plain text" if i % 3 == 0 else f"normal {i} <G>green</G> x")
(out / "coltag.txt").write_bytes(sjis("\n".join(tags) + "\n"))

# Lead bytes without trail bytes, an escape sequence, DEL, 0xFF/0xFE, NULs, every byte value.
odd = b"\x81\n\x82\x61\x1b[31m\x7f\xff\xfe\x80\xa0text\x00more\x81" + bytes(range(256)) * 4
(out / "odd.txt").write_bytes(odd[:1048])

rng = random.Random(20260102)
(out / "bin.bin").write_bytes(bytes(rng.randrange(256) for _ in range(70000)))
(out / "final00.bin").write_bytes(b"abc\x81\x40\x00")
(out / "one.txt").write_bytes(b"x")
(out / "empty.txt").write_bytes(b"")

fixtures = root / "tests" / "mail" / "fixtures"
for name in ["compat32_iso2022jp_b64.eml", "default_alternative.eml", "default_html_only.eml",
             "default_mixed.eml", "hand_words.eml"]:
    shutil.copyfile(fixtures / name, out / name)
