#!/usr/bin/env bash
# mail_many_items.sh DIR: writes mails of about a megabyte that each hold a great many of
# one item (parameters, charset names, encoded words, quoted tags, lines), the shapes
# whose count once made the mail decoder's time grow with its square. ci-sanitize.sh
# runs the mail fuzz target over them under its per-input time limit.
set -euo pipefail
dir=$1
mkdir -p "$dir"
awk 'BEGIN { printf "Content-Type: text/plain"; for (i = 0; i < 100000; i++) printf "; p%d=v", i; printf "\r\n\r\nbody\r\n" }' \
  > "$dir/parameters.eml"
awk 'BEGIN { printf "Content-Type: text/plain"; for (i = 0; i < 40000; i++) printf "; p%d*=utf-8'"''"'%%E6%%97%%A5", i;
             printf "\r\n\r\nbody\r\n" }' > "$dir/extended-parameters.eml"
awk 'BEGIN { printf "Subject:"; for (i = 0; i < 50000; i++) printf " =?x-charset-%d?Q?a?=", i; printf "\r\n\r\nbody\r\n" }' \
  > "$dir/charsets.eml"
awk 'BEGIN { split("euc-jp iso-8859-1 windows-1252 koi8-r gbk big5", cs, " ");
             for (i = 0; i < 40000; i++) printf "X-Word: =?%s?Q?=C6=FC?=\r\n", cs[i % 6 + 1]; printf "\r\nbody\r\n" }' \
  > "$dir/words.eml"
awk 'BEGIN { printf "Content-Type: text/html\r\n\r\n"; for (i = 0; i < 200000; i++) printf "<a'"'"'>'"'"'"; printf "\r\n" }' \
  > "$dir/quotes.eml"
awk 'BEGIN { for (i = 0; i < 1000000; i++) printf "\n" }' > "$dir/lines.eml"
