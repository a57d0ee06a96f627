#!/bin/sh
# Builds the tokenizer's user dictionary: the IPADIC sources' definition files in UTF-8 beside the
# word list, then mecab-dict-index. Arguments: IPADIC source folder, mecab-dict-index, word list (CSV,
# UTF-8), output dictionary.
set -eu
src=$1
index=$2
words=$3
out=$4
work=$(dirname "$out")/ipadic-utf8-src
rm -rf "$work"
mkdir -p "$work"
for f in dicrc left-id.def right-id.def rewrite.def pos-id.def feature.def char.def unk.def matrix.def; do
  iconv -f EUC-JP -t UTF-8 "$src/$f" > "$work/$f"
done
sed -i 's/^config-charset = .*/config-charset = UTF-8/' "$work/dicrc"
"$index" -d "$work" -u "$out.tmp" -f utf-8 -t utf-8 "$words" > /dev/null
mv "$out.tmp" "$out"
