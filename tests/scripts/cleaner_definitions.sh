#!/usr/bin/env bash
# The shipped cleaner definitions hold to their schema and to the rules it cannot say (file name =
# id, no place inside a folder something keeps), the schema refuses broken definitions, and the
# table of a Linux home agrees with what the definitions take.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
checks="$repo/tests/cleaner/definitions"

python=
for candidate in python3 /usr/bin/python3; do
  if command -v "$candidate" >/dev/null 2>&1 && "$candidate" -c 'import jsonschema' 2>/dev/null; then
    python=$candidate
    break
  fi
done
if [ -z "$python" ]; then echo "cleaner definitions: skipped (no python3 with jsonschema)"; exit 77; fi

"$python" -W ignore::DeprecationWarning "$checks/check_definitions.py" "$repo"
"$python" "$checks/check_home_cases.py" "$repo"
