#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a CTest entry of the build directory given as $1 (default build) has no TIMEOUT, so a hung
# test can never hold CI up for good.
set -euo pipefail
build_dir="${1:-build}"
ctest --test-dir "$build_dir" --show-only=json-v1 | python3 -c '
import json, sys
tests = json.load(sys.stdin)["tests"]
untimed = [t["name"] for t in tests if not any(p["name"] == "TIMEOUT" for p in t.get("properties", []))]
for name in untimed:
    print("no TIMEOUT:", name, file=sys.stderr)
print(f"{len(tests)} tests, {len(tests) - len(untimed)} with a TIMEOUT")
sys.exit(1 if untimed or not tests else 0)'
