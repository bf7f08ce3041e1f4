#!/usr/bin/env bash
# Gathers every translatable text of app/, panels/, widgets/ and protocol/ into the translation sources
# resource/zh_cn.ts and resource/zh_tw.ts. Translations already there are kept; texts the code no
# longer has are dropped. New texts come in marked unfinished: translate them (Qt Linguist, or the
# <translation> element by hand, removing type="unfinished"); the build compiles the sources into
# Lang/*.qm and the translations test fails while any text is unfinished.
#
#   scripts/update-translations.sh [TS_DIR]   (TS_DIR: where the two .ts files are, default resource/)
source "$(dirname "$0")/lib/errors.sh"
source "$(dirname "$0")/lib/help.sh"
answer_help "$0" "$@"
root=$(cd "$(dirname "$0")/.." && pwd)
ts_dir=${1:-$root/resource}
"${LUPDATE:-lupdate}" -silent -no-obsolete -locations none -extensions h,cpp \
  "$root/app" "$root/panels" "$root/widgets" "$root/protocol" \
  -ts "$ts_dir/zh_cn.ts" "$ts_dir/zh_tw.ts"
