#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails naming every source file whose first lines (after a script's #! line) do not say its licence
# in an SPDX line, so a file copied out of the tree still says under which terms it may be used.
set -euo pipefail
cd "$(dirname "$0")/.."
missing=0
while IFS= read -r file; do
    if ! head -n 3 "$file" | grep -q 'SPDX-License-Identifier: GPL-3.0-or-later'; then
        echo "$file: no 'SPDX-License-Identifier: GPL-3.0-or-later' line at its top" >&2
        missing=1
    fi
done < <(git ls-files '*.cpp' '*.h' '*.c' '*.S' '*.py' '*.sh' '*.cmake' '*CMakeLists.txt' '*.bash-completion' .ci/run)
exit "$missing"
