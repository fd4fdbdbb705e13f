#!/bin/sh
# Makes zaudec.1 beside this script from the --help and --version of a built zaudec (needs
# help2man):  tools/zaudec/make_man.sh [path/to/zaudec]
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
zaudec="${1:-$here/../../build/default/bin/zaudec}"
# The version line without the library's record, which --version prints after it.
version="$("$zaudec" --version | head -n 1)"
help2man --no-info --section=1 --version-string="${version#zaudec }" --include="$here/zaudec.h2m" \
    --output="$here/zaudec.1" "$zaudec"
