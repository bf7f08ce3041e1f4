#!/usr/bin/env bash
# Fails when a translatable text of the code has no finished translation in resource/zh_cn.ts or
# resource/zh_tw.ts. It gathers the code's texts into copies of the two files, as
# scripts/update-translations.sh does, and lists every entry left unfinished or empty.
source "$(dirname "$0")/../../scripts/lib/errors.sh"
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# untranslated TS_FILE: one "context: source" line for each entry without a finished translation.
untranslated() {
  awk '
    /<name>/       { context = $0; gsub(/.*<name>|<\/name>.*/, "", context) }
    /<source>/     { source = $0; gsub(/.*<source>|<\/source>.*/, "", source) }
    /<translation/ && (/type="unfinished"/ || /<translation><\/translation>/ || /<translation\/>/) {
      print context ": " source
    }' "$1"
}

# The check itself must see a missing translation: blank one out in a copy and look.
cp "$root/resource/zh_cn.ts" "$work/probe.ts"
sed -i '0,/<translation>[^<]*<\/translation>/s//<translation type="unfinished"><\/translation>/' "$work/probe.ts"
if [ -z "$(untranslated "$work/probe.ts")" ]; then
  echo "the check does not notice an unfinished translation" >&2
  exit 1
fi

cp "$root/resource/zh_cn.ts" "$root/resource/zh_tw.ts" "$work/"
"$root/scripts/update-translations.sh" "$work"

status=0
for ts in zh_cn.ts zh_tw.ts; do
  missing=$(untranslated "$work/$ts")
  count=$(grep -c '<source>' "$work/$ts" || true)
  if [ -n "$missing" ]; then
    echo "resource/$ts has no finished translation for:" >&2
    echo "$missing" | sed 's/^/  /' >&2
    status=1
  else
    echo "resource/$ts: all $count texts translated"
  fi
done
if [ "$status" -ne 0 ]; then
  echo "Run scripts/update-translations.sh and translate the entries marked unfinished." >&2
fi
exit "$status"
