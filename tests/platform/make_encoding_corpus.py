#!/usr/bin/env python3
"""Writes the encoding test corpus: the same texts in every readable encoding.

Usage: make_encoding_corpus.py OUTDIR

OUTDIR/manifest.tsv has a line per file: file, encoding, byte-order mark size, size class,
expected text. The expected text (what Python decodes the file to, as UTF-8) is written
once per text and shared by its encodings.
"""
import os
import sys

CONTENTS = {
    "prose": [
        "今日は朝から雨が降っていたので、図書館で本を読んで過ごした。",
        "駅前の喫茶店は静かで、窓際の席からは行き交う人々がよく見える。",
        "来週の会議の資料は、金曜日までに担当者へ送ってください。",
        "ひらがなとカタカナ、それに漢字がまじった文章です。",
    ],
    "halfwidth": [
        "ｺﾝﾆﾁﾊ｡ｷｮｳﾊ ﾖｲ ﾃﾝｷﾃﾞｽﾈ｡",
        "ｼﾞｭｳｼｮ ﾄ ﾃﾞﾝﾜﾊﾞﾝｺﾞｳ｢ﾋﾂﾖｳ｣",
        "ﾃﾞｰﾀﾉ ﾃｽﾄﾃﾞｽ､ｻｲｺﾞﾏﾃﾞ ﾖﾝﾃﾞｸﾀﾞｻｲ｡",
    ],
    "mixed": [
        "東京 Tokyo, 大阪 Osaka; 合計 = 1,234 円",
        "Version 2.1 の変更点: ファイルを開く速度が 3 倍になりました。",
        "See README.txt (設定ファイルの書き方) for details.",
        "ERROR 404: ページが見つかりません -- path=/index.html",
    ],
}
EOLS = {"lf": "\n", "crlf": "\r\n"}
# Size classes: a short line of 10 characters, then Shift-JIS byte counts (every other
# encoding takes as many bytes or more for the same text).
SIZES = {"short": None, "200": 200, "4k": 4096, "1m": 1 << 20}
ENCODINGS = [
    # name in the manifest, file tag, codec, byte-order mark
    ("shift_jis", "sjis", "cp932", b""),
    ("euc-jp", "euc", "euc_jp", b""),
    ("iso-2022-jp", "jis", "iso2022_jp", b""),
    ("utf-8", "utf8", "utf-8", b""),
    ("utf-8", "utf8bom", "utf-8", b"\xef\xbb\xbf"),
    ("utf-16le", "utf16le", "utf-16-le", b""),
    ("utf-16le", "utf16lebom", "utf-16-le", b"\xff\xfe"),
    ("utf-16be", "utf16be", "utf-16-be", b""),
    ("utf-16be", "utf16bebom", "utf-16-be", b"\xfe\xff"),
]


def text_of(lines, eol, size):
    if size is None:
        return "".join(lines)[:10] + eol
    out, used, i = [], 0, 0
    while used < size:
        line = lines[i % len(lines)] + eol
        out.append(line)
        used += len(line.encode("cp932"))
        i += 1
    return "".join(out)


def main():
    outdir = sys.argv[1]
    os.makedirs(outdir, exist_ok=True)
    rows = []
    for content, lines in CONTENTS.items():
        for eol_name, eol in EOLS.items():
            for size_name, size in SIZES.items():
                if size_name == "1m" and eol_name == "crlf":
                    continue  # the line end changes nothing a megabyte shows that 4 KB does not
                text = text_of(lines, eol, size)
                stem = f"{content}-{eol_name}-{size_name}"
                with open(os.path.join(outdir, stem + ".expected"), "wb") as f:
                    f.write(text.encode("utf-8"))
                for name, tag, codec, bom in ENCODINGS:
                    # Half-width katakana needs the escape of the Windows variant.
                    if codec == "iso2022_jp" and content == "halfwidth":
                        codec = "iso2022_jp_ext"
                    data = bom + text.encode(codec)
                    assert data[len(bom):].decode(codec) == text
                    file = f"{stem}.{tag}"
                    with open(os.path.join(outdir, file), "wb") as f:
                        f.write(data)
                    rows.append(f"{file}\t{name}\t{len(bom)}\t{size_name}\t{stem}.expected\n")
    with open(os.path.join(outdir, "manifest.tsv"), "w") as f:
        f.writelines(rows)


if __name__ == "__main__":
    main()
