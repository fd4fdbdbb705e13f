#!/usr/bin/env bash
# Sets up everything and runs the test suite: configure, build and ctest of the default build.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --workflow --preset ci
