#!/usr/bin/env python3
"""Instructions per output sample of zauam6 by decoding stage, counted by callgrind.

    bench/stage_counts.py [--build DIR] [--mpg123] [--jobs N] [--keep DIR] [FILE...]

Runs `zau_bench --reps 1 --only zauam6` under callgrind on each file (default: every MPEG audio
file of $ZAU_BENCH or the shared bench folder), counting only inside the bench's zauam6 decode
calls, and prints per file the instructions per output sample (one 16-bit value of one channel)
of each stage and in total. With --mpg123 it counts libmpg123's decode calls the same way and
prints its total per output sample and the ratio.

Each instruction is charged to the source file callgrind gives it (inlined code to the header
it comes from), and the file names the stage. Code of shared helpers (the lane types, the frame
header, ...) goes to the stage of the function it is inlined into; functions of no stage (the
bit reader, the C library) go to the stages of their callers, in proportion to the calls'
costs.
"""
import argparse
import collections
import concurrent.futures
import os
import re
import subprocess
import sys
import tempfile

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

OTHER = "frame, side info, other"
HOST = "source and bench (host)"
STAGES = ["Huffman", "requantisation", "stereo", "hybrid filterbank", "slot synthesis", "Layer I/II samples", OTHER, HOST]

# Files of one stage, whatever function their code is inlined into (paths below src/).
PRIMARY = [
    (r"layer3/huffman", "Huffman"),
    (r"layer3/requant", "requantisation"),
    (r"layer3/joint_stereo", "stereo"),
    (r"synthesis/(hybrid|imdct)", "hybrid filterbank"),
    (r"synthesis/(synthesis_|polyphase|subband_samples)", "slot synthesis"),
    (r"decoder/(layer1|layer2|subband_)", "Layer I/II samples"),
]
# Helpers shared by several stages: their code belongs to the function it is in; in a function
# of no stage, to the helper's own.
HELPERS = [
    (r"synthesis/float_lanes", "hybrid filterbank"),
    (r"synthesis/int16_lanes", "slot synthesis"),
]

PRIMARY_KIND, HELPER_KIND, NEUTRAL_KIND = "primary", "helper", "neutral"


def classify(path, root):
    """(kind, stage) of a source file of the tree at root: primary files have their stage,
    helpers lend theirs only where the function has none, neutral files (the bit reader, code
    outside the project) take their caller's."""
    bench_dir = os.path.join(root, "bench") + os.sep
    src_dir = os.path.join(root, "src") + os.sep
    if path.startswith(bench_dir) or path.startswith(src_dir + "source" + os.sep):
        return PRIMARY_KIND, HOST
    if not path.startswith(src_dir):
        return NEUTRAL_KIND, None
    relative = path[len(src_dir):]
    for pattern, stage in PRIMARY:
        if re.match(pattern, relative):
            return PRIMARY_KIND, stage
    for pattern, stage in HELPERS:
        if re.match(pattern, relative):
            return HELPER_KIND, stage
    if relative.startswith("input/"):
        return NEUTRAL_KIND, None
    # The rest of the decoder: its sources are the frame and side-information stage, its
    # headers shared helpers.
    return (HELPER_KIND if relative.endswith(".h") else PRIMARY_KIND), OTHER


class Profile:
    """Self costs by (function, stage or None) and call costs between functions, from one
    callgrind output file written with --dump-instr=no."""

    def __init__(self, root):
        self.root = root
        self.total = 0
        self.self_cost = collections.defaultdict(lambda: collections.Counter())  # fn -> stage -> Ir
        self.calls = collections.defaultdict(lambda: collections.Counter())  # callee -> (caller, site stage) -> Ir
        self.home = {}  # fn -> the file of its own code

    def function_stage(self, fn):
        kind, stage = classify(self.home[fn], self.root)
        return stage if kind == PRIMARY_KIND else None

    def cost_stage(self, fn, path):
        """The stage a cost line of fn in file path goes to, or None: its callers decide."""
        kind, stage = classify(path, self.root)
        if kind == PRIMARY_KIND:
            return stage
        own = self.function_stage(fn)
        if own:
            return own
        return stage if kind == HELPER_KIND else None


def read_profile(path, root):
    profile = Profile(root)
    names = {"fl": {}, "fn": {}}

    def name(table, text):
        match = re.match(r"\((\d+)\)\s*(.*)", text)
        if not match:
            return text
        if match.group(2):
            names[table][match.group(1)] = match.group(2)
        return names[table][match.group(1)]

    current_file = fn_file = fn = None
    callee_file = callee = None
    call_pending = False
    with open(path) as lines:
        for line in lines:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            head = line[0]
            if head.isdigit() or head in "+-*":
                fields = line.split()
                cost = int(fields[1]) if len(fields) > 1 else 0
                if call_pending:
                    site = profile.cost_stage(fn, current_file)
                    profile.calls[callee][(fn, site)] += cost
                    call_pending = False
                else:
                    profile.self_cost[fn][profile.cost_stage(fn, current_file)] += cost
                continue
            if line.startswith("summary:"):
                profile.total = int(line.split()[1])
                continue
            key, _, value = line.partition("=")
            if key == "fl":
                current_file = fn_file = name("fl", value)
            elif key in ("fi", "fe"):
                current_file = name("fl", value)
            elif key == "fn":
                fn_file = current_file
                fn = (fn_file, name("fn", value))
                profile.home.setdefault(fn, fn_file)
            elif key in ("cfi", "cfl"):
                callee_file = name("fl", value)
            elif key == "cfn":
                callee = (callee_file or current_file, name("fn", value))
                profile.home.setdefault(callee, callee[0])
                callee_file = None
            elif key == "calls":
                call_pending = True
    return profile


def stage_costs(profile):
    """Instructions by stage: a function's costs of no stage go to its callers' stages."""
    shares = {}

    def share(fn, visiting):
        """How fn's costs of no stage divide among the stages (fractions summing to 1)."""
        if fn in shares:
            return shares[fn]
        weights = collections.Counter()
        for (caller, site), cost in profile.calls[fn].items():
            if cost == 0 or caller == fn:
                continue
            if site:
                weights[site] += cost
            elif caller not in visiting:
                for stage, fraction in share(caller, visiting | {fn}).items():
                    weights[stage] += cost * fraction
        total = sum(weights.values())
        result = {stage: weight / total for stage, weight in weights.items()} if total else {OTHER: 1.0}
        if not visiting:
            shares[fn] = result
        return result

    stages = collections.Counter()
    for fn, costs in profile.self_cost.items():
        for stage, cost in costs.items():
            if stage:
                stages[stage] += cost
            elif cost:
                for to, fraction in share(fn, frozenset()).items():
                    stages[to] += cost * fraction
    return stages


def source_root(build):
    """The source tree the build was configured from (its sources are where callgrind finds
    them), else this script's."""
    try:
        with open(os.path.join(build, "CMakeCache.txt")) as cache:
            for line in cache:
                if line.startswith("CMAKE_HOME_DIRECTORY:"):
                    return line.split("=", 1)[1].strip()
    except OSError:
        pass
    return REPO


def bench_files(names):
    if names:
        return names
    folder = os.environ.get("ZAU_BENCH") or os.path.join(REPO, "..", "shared", "bench")
    return sorted(os.path.join(folder, f) for f in os.listdir(folder) if f.endswith((".mp1", ".mp2", ".mp3")))


REPS = 1  # one timed run after the bench's untimed one: two decodes per file


def run_callgrind(bench, path, decoder, out_dir):
    collect = {"zauam6": "zau_bench::decode_zauam6*", "mpg123": "zau_bench::*decode_mpg123*"}[decoder]
    out = os.path.join(out_dir, "%s-%s.cg" % (os.path.basename(path), decoder))
    command = ["valgrind", "--tool=callgrind", "--dump-instr=no", "--toggle-collect=" + collect,
               "--callgrind-out-file=" + out, bench, "--reps", str(REPS), "--only", decoder, path]
    result = subprocess.run(command, capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit("%s failed:\n%s%s" % (" ".join(command), result.stdout, result.stderr))
    values = None
    configuration = ""
    for line in result.stdout.splitlines():
        fields = line.split()
        if fields and fields[0] == os.path.basename(path):
            values = int(fields[1])
        if line.startswith("configuration:"):
            configuration = line
    if not values:
        sys.exit("no output samples from %s" % " ".join(command))
    return out, values * (1 + REPS), configuration


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", default=os.path.join(REPO, "build", "default"), help="build folder with bench/zau_bench")
    parser.add_argument("--mpg123", action="store_true", help="count libmpg123 too")
    parser.add_argument("--jobs", type=int, default=3, help="callgrind runs at once")
    parser.add_argument("--keep", help="folder to keep the callgrind files in")
    parser.add_argument("files", nargs="*")
    options = parser.parse_args()
    bench = os.path.join(options.build, "bench", "zau_bench")
    root = source_root(options.build)
    files = bench_files(options.files)
    out_dir = options.keep or tempfile.mkdtemp(prefix="zau-stages-")
    os.makedirs(out_dir, exist_ok=True)

    decoders = ["zauam6"] + (["mpg123"] if options.mpg123 else [])
    with concurrent.futures.ThreadPoolExecutor(options.jobs) as pool:
        runs = {(f, d): pool.submit(run_callgrind, bench, f, d, out_dir) for f in files for d in decoders}
        results = {key: future.result() for key, future in runs.items()}

    print("callgrind instructions per output sample (one 16-bit value), %s" % bench)
    print(results[(files[0], "zauam6")][2])
    names = [os.path.basename(f) for f in files]
    labels = [re.sub(r"^music-|\.mp.$", "", n) for n in names]
    width = max(9, max(len(label) for label in labels) + 1)
    row = "%-26s" + ("%" + str(width) + "s") * len(files)
    print(row % tuple(["stage"] + labels))
    per_sample = {}
    for f in files:
        out, samples, _ = results[(f, "zauam6")]
        profile = read_profile(out, root)
        costs = stage_costs(profile)
        if abs(sum(costs.values()) - profile.total) > profile.total * 1e-6:
            print("note: %s: the stages hold %d of %d instructions" % (out, sum(costs.values()), profile.total))
        per_sample[f] = {stage: costs[stage] / samples for stage in STAGES}
        per_sample[f]["zauam6 total"] = profile.total / samples
        if options.mpg123:
            mpg_out, mpg_samples, _ = results[(f, "mpg123")]
            per_sample[f]["libmpg123 total"] = read_profile(mpg_out, root).total / mpg_samples
            per_sample[f]["zau/mpg"] = per_sample[f]["zauam6 total"] / per_sample[f]["libmpg123 total"]
    lines = STAGES + ["zauam6 total"] + (["libmpg123 total", "zau/mpg"] if options.mpg123 else [])
    for line in lines:
        print(row % tuple([line] + ["%.3f" % per_sample[f][line] if line == "zau/mpg" else "%.2f" % per_sample[f][line]
                                    for f in files]))
    print("callgrind files in %s" % out_dir)


if __name__ == "__main__":
    main()
