#!/usr/bin/env bash
# The README says only what is there: the platform layers it names are the folders of
# src/platform, no more and no fewer.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
named=$(sed -n '/^- `src\/platform\/`/,/^- /p' "$root/README.md" | sed '$d' |
  grep -o '`[a-z]*`' | tr -d '`' | sort | tr '\n' ' ')
present=$(ls -d "$root"/src/platform/*/ | xargs -n1 basename | sort | tr '\n' ' ')
if [ "$named" != "$present" ]; then
  echo "FAILED: the README names the platform layers '$named'; src/platform holds '$present'"
  exit 1
fi
echo "ok: the README names every platform layer and no other"
