#!/usr/bin/env bash
# Installs a build into a scratch prefix and uses it as a host would: a host in C and in C++,
# over the shared and over the static library, built once through pkg-config and once through
# find_package(zauam6 CONFIG); each decodes the fixture and must print the expected line. The
# installed zaudec starts without libavformat and libsndfile, reads a container through the
# module in the prefix, also after the prefix was moved, and says clearly why it cannot when
# the module is missing.
#
#   check_install.sh BUILD_DIR WORK_DIR FIXTURE EXPECTED [CONTAINER_FIXTURE]
#
# CC, CXX, HOST_FLAGS (compiler flags that the build's own code needs, e.g. sanitizers),
# LIBDIR (the installation's library folder, relative to the prefix) and CMAKE come from ctest.
set -euo pipefail
build=$1 work=$2 fixture=$3 expected=$4 container=${5:-}
here=$(cd "$(dirname "$0")" && pwd)
prefix=$work/prefix
libdir=$prefix/$LIBDIR
read -r -a flags <<<"${HOST_FLAGS:-}"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

rm -rf "$work"
mkdir -p "$work"
"$CMAKE" --install "$build" --prefix "$prefix" >"$work/install.log"

for file in include/zauam6.h include/zausource.h "$LIBDIR/libzauam6.so.1" "$LIBDIR/libzauam6.a" \
    "$LIBDIR/libzausource.a" "$LIBDIR/pkgconfig/zauam6.pc" "$LIBDIR/pkgconfig/zausource.pc" \
    "$LIBDIR/cmake/zauam6/zauam6-config.cmake"; do
    [ -e "$prefix/$file" ] || fail "not installed: $file"
done
soname=$(readelf -d "$libdir/libzauam6.so" | sed -n 's/.*Library soname: \[\(.*\)\]/\1/p')
[ "$soname" = libzauam6.so.1 ] || fail "soname is '$soname', not libzauam6.so.1"

# Runs a host over the fixture; its output must be the expected line, and it must (or must not)
# load libzauam6.so.
check_host() {
    local program=$1 linkage=$2 output
    output=$("$program" "$fixture") || fail "$program exited with $?"
    [ "$output" = "$expected" ] || fail "$program printed '$output', expected '$expected'"
    if readelf -d "$program" | grep -q 'NEEDED.*libzauam6\.so'; then
        [ "$linkage" = shared ] || fail "$program is linked to libzauam6.so"
    else
        [ "$linkage" = static ] || fail "$program is not linked to libzauam6.so"
    fi
    echo "ok: $program ($linkage): $output"
}

# pkg-config. A static link names the archives themselves (beside them lie the shared library
# and its link), and takes every other library from Libs and Libs.private. The prefix's files
# come first; the system's (TagLib's, for one) are found after them.
export PKG_CONFIG_PATH=$libdir/pkgconfig
[ "$(pkg-config --modversion zauam6)" = "$(pkg-config --modversion zausource)" ] || fail "the .pc versions differ"
read -r -a cflags <<<"$(pkg-config --cflags zausource)"
read -r -a shared_libs <<<"$(pkg-config --libs zausource)"
read -r -a static_libs <<<"$(pkg-config --static --libs zausource | sed 's/-lzausource/-l:libzausource.a/; s/-lzauam6/-l:libzauam6.a/')"
mkdir -p "$work/pkgconfig"
for language in c cpp; do
    compiler=$CC
    [ "$language" = cpp ] && compiler=$CXX
    out=$work/pkgconfig/host_${language}
    "$compiler" "${flags[@]}" -Wall -Wextra -Werror "${cflags[@]}" "$here/host.$language" -o "${out}_shared" \
        "${shared_libs[@]}" -Wl,-rpath,"$libdir"
    "$compiler" "${flags[@]}" -Wall -Wextra -Werror "${cflags[@]}" "$here/host.$language" -o "${out}_static" \
        "${static_libs[@]}"
    check_host "${out}_shared" shared
    check_host "${out}_static" static
done

# find_package, in a C project and in a C++ project.
unset PKG_CONFIG_PATH
for language in C CXX; do
    project=$work/cmake_host_$language
    "$CMAKE" -S "$here/cmake_host" -B "$project" -DHOST_LANGUAGE=$language -DCMAKE_PREFIX_PATH="$prefix" \
        -DCMAKE_C_COMPILER="$CC" -DCMAKE_CXX_COMPILER="$CXX" -DCMAKE_${language}_FLAGS="${HOST_FLAGS:-}" \
        -DCMAKE_BUILD_TYPE=Release >"$project.log"
    "$CMAKE" --build "$project" >>"$project.log"
    check_host "$project/host_shared" shared
    check_host "$project/host_static" static
done

# The installed zaudec and the container module, in place, moved, and missing.
[ -n "$container" ] || exit 0
[ -e "$prefix/share/man/man1/zaudec.1" ] || fail "not installed: share/man/man1/zaudec.1"
# zaudec starts without libavformat and libsndfile: it loads them when an input or output needs them.
if readelf -d "$prefix/bin/zaudec" | grep -E 'NEEDED.*(libav|libsndfile)'; then fail "zaudec links them at start"; fi
decode() { rm -f "$work/out.wav"; "$1/bin/zaudec" -q "$2" -o "$work/out.wav" 2>"$work/zaudec.err"; }
decode "$prefix" "$container" || fail "the installed zaudec cannot read $container: $(cat "$work/zaudec.err")"
mv "$prefix" "$work/moved"
decode "$work/moved" "$container" || fail "the moved zaudec cannot read $container: $(cat "$work/zaudec.err")"
rm -r "$work/moved/$LIBDIR/zauam6"
if decode "$work/moved" "$container"; then fail "zaudec read $container without the container module"; fi
grep -q "container support is not installed" "$work/zaudec.err" || fail "unclear message: $(cat "$work/zaudec.err")"
decode "$work/moved" "$fixture" || fail "without the module zaudec cannot read $fixture: $(cat "$work/zaudec.err")"
echo "ok: zaudec with the module in place, moved, and missing"
