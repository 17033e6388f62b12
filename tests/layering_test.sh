#!/usr/bin/env bash
# The engine (gedlib, gedcom, match) never includes a UI header: of app/ it may use only the
# message sink, and nothing of the UI toolkit.
top=$1
bad=$(grep -rnE '#include *[<"](final/|app/)' "$top/gedlib" "$top/gedcom" "$top/match" \
  | grep -v '#include "app/message_sink.h"')
bad+=$(grep -rnE '#include *[<"]final/' "$top/app/message_sink.h" "$top/app/message_sink.cpp")
if [ -n "$bad" ]; then
  printf 'engine code includes UI headers:\n%s\n' "$bad"
  exit 1
fi
echo "layering: engine includes no UI header"
