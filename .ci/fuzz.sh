#!/usr/bin/env bash
# Fuzzing step of CI: builds the libFuzzer harnesses (Clang, ASan + UBSan), replays the
# committed regression inputs, then fuzzes each harness for a bounded time from the committed
# corpora and seeds made of the shared vectors. Any finding fails the step; the input that
# found it is kept under build/fuzz/findings and printed for the log.
#
# Environment: ZAU_FUZZ_SECONDS (per harness, default 40), ZAU_FUZZ_WORKERS (default: half the
# cores, at most 4), ZAU_VECTORS (default ../shared/vectors beside the checkout).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

missing=()
for package in clang-14 libfuzzer-14-dev libclang-rt-14-dev; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update
    apt-get install -y --no-install-recommends "${missing[@]}"
fi

seconds=${ZAU_FUZZ_SECONDS:-40}
cores=$(nproc)
workers=${ZAU_FUZZ_WORKERS:-$(( cores / 2 > 4 ? 4 : (cores / 2 < 1 ? 1 : cores / 2) ))}
vectors=${ZAU_VECTORS:-$root/../shared/vectors}
build=$root/build/fuzz

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
    -DZAU_FUZZ=ON -DZAU_BUILD_TESTS=OFF -DZAU_NATIVE_EXTRAS=OFF
cmake --build "$build" --target stream_fuzzer call_sequence_fuzzer source_fuzzer reader_fuzzer differential_fuzzer

findings=$build/findings
rm -rf "$findings" && mkdir -p "$findings"
# A small quarantine keeps freed blocks poisoned for the next few thousand calls while sparing
# the page faults of always fresh memory.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:quarantine_size_mb=16}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

echo "--- replaying fuzz/regressions"
for corpus in stream call_sequence source reader differential; do
    mkdir -p "fuzz/regressions/$corpus"
    "$build/fuzz/${corpus}_fuzzer" -runs=0 -artifact_prefix="$findings/" "fuzz/regressions/$corpus"
done

# Seeds, made at run time from the vectors: each stream as it is (its first byte then chooses
# the read size) and behind a prefix that picks the default read size; for the call-sequence
# harness behind short programs (decode to the end; reposition, then decode; callback and
# conversion, then decode); for the source harness as files (with a frame scan) and in memory,
# the benchmark files' first and last bytes (info frames, tags) with and without the scan, and
# one stream inside every kind of tag. The differential harness makes its streams from its
# input's choices and starts from an empty corpus.
seeds=$(mktemp -d)
trap 'rm -rf "$seeds"' EXIT
mkdir -p "$seeds/stream" "$seeds/call_sequence" "$seeds/source" "$seeds/reader" "$seeds/differential"
if [ -d "$vectors" ]; then
    for file in "$vectors"/conformance/*.bit "$vectors"/malformed/*.bit; do
        name=$(basename "$file" .bit)
        head -c 4096 "$file" > "$seeds/stream/$name"
        { printf '\x00\x00'; head -c 4096 "$file"; } > "$seeds/stream/$name.default"
        { printf '\x00\x02\x03\x00'; head -c 4096 "$file"; } > "$seeds/call_sequence/$name.walk"
        { printf '\x05\x09\x04\x00\x00\x10\x00\x00\x00\x03\xe4'; head -c 4096 "$file"; } > "$seeds/call_sequence/$name.seek"
        { printf '\x00\x0c\x07\x7e\x00\x03\x08\x01\x09\x02\x0a\x00\x03\x00'; head -c 4096 "$file"; } > "$seeds/call_sequence/$name.inspect"
        { printf '\x02'; head -c 4096 "$file"; } > "$seeds/source/$name.file"
        { printf '\x33'; head -c 4096 "$file"; } > "$seeds/source/$name.memory"
    done
    for file in "$vectors"/../bench/*.mp*; do
        [ -f "$file" ] || continue
        name=bench-$(basename "$file")
        { printf '\x06'; head -c 3000 "$file"; tail -c 1000 "$file"; } > "$seeds/source/$name.scan"
        # Without the scan, times come from the info frame's table of contents or the bitrate.
        { printf '\x04'; head -c 3000 "$file"; tail -c 1000 "$file"; } > "$seeds/source/$name.toc"
    done
    # Every kind of tag around a stream: ID3v2 in front; an APE tag with header, then ID3v1, behind.
    streams=("$vectors"/conformance/*.bit)
    { printf '\x00ID3\x04\x00\x00\x00\x00\x00\x0a'; head -c 10 /dev/zero; head -c 3000 "${streams[0]}"
      printf 'APETAGEX\xd0\x07\x00\x00\x20\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\xa0'; head -c 8 /dev/zero
      printf 'APETAGEX\xd0\x07\x00\x00\x20\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x80'; head -c 8 /dev/zero
      printf 'TAG'; head -c 125 /dev/zero; } > "$seeds/source/tagged-$(basename "${streams[0]}" .bit)"
else
    echo "no vectors at $vectors: fuzzing from empty corpora"
fi

for corpus in stream call_sequence source reader differential; do
    echo "--- fuzzing ${corpus}_fuzzer for ${seconds}s with $workers workers"
    work=$build/corpus/$corpus
    mkdir -p "$work"
    status=0
    "$build/fuzz/${corpus}_fuzzer" -fork="$workers" -max_total_time="$seconds" -max_len=4096 -timeout=20 \
        -rss_limit_mb=2048 -dict=fuzz/mpeg_audio.dict -artifact_prefix="$findings/" -print_final_stats=1 \
        "$work" "fuzz/regressions/$corpus" "$seeds/$corpus" > "$build/$corpus.log" 2>&1 || status=$?
    grep -E '^#[0-9]+: cov' "$build/$corpus.log" | tail -n 1 || true
    grep -E 'stat::|DONE' "$build/$corpus.log" | tail -n 6 || true
    if [ "$status" -ne 0 ] || compgen -G "$findings/*" >/dev/null; then
        echo "finding in ${corpus}_fuzzer (exit $status); inputs:"
        ls -l "$findings"
        tail -n 80 "$build/$corpus.log"
        exit 1
    fi
done
echo "fuzzing: no findings"
