#!/usr/bin/env python3
"""Decodes the files people have with zaudec, mpg123 and ffmpeg and prints one table of what each
gives: samples out (per channel, at 44.1 kHz stereo), exit status and what it printed.

The inputs are made here from sox signals encoded with lame: two 60 s files joined, thirty files
joined, files joined with others of other rates and channel counts, a file cut at random places,
a joined file with random bytes changed at 1e-5, 1e-4 and 1e-3 of its bytes (ten seeds each), and
the joined file read from standard input and from a FIFO.

For damage, the column "lost" is what each decoder gives of the clean file less what it gives of
the damaged one: zaudec must lose no more than the others.

    python3 tools/zaudec/compare/compare_decoders.py build/default/tools/zaudec/zaudec [work-dir]
"""
import os
import random
import shutil
import subprocess
import sys
import tempfile
import threading

ZAUDEC = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else "build/default/tools/zaudec/zaudec"
WORK = sys.argv[2] if len(sys.argv) > 2 else tempfile.mkdtemp(prefix="zaudec_compare_")
os.makedirs(WORK, exist_ok=True)


def path(name):
    return os.path.join(WORK, name)


def make(name, seconds, rate, channels, synth, bitrate_args):
    wav, mp3 = path(name + ".wav"), path(name + ".mp3")
    if not os.path.exists(mp3):
        subprocess.run(["sox", "-n", "-r", str(rate), "-c", str(channels), wav, "synth", str(seconds)] + synth + ["gain", "-8"],
                       check=True)
        subprocess.run(["lame", "--quiet", "--resample", str(rate / 1000)] + bitrate_args + [wav, mp3], check=True)
        os.remove(wav)
    return mp3


def write_joined(name, parts):
    with open(path(name), "wb") as out:
        for part in parts:
            with open(part, "rb") as f:
                out.write(f.read())
    return path(name)


def summary(stderr):
    lines = [l for l in stderr.decode(errors="replace").splitlines() if l.strip()]
    if not lines:
        return ""
    text = lines[-1] if len(lines) == 1 else "%d lines; last: %s" % (len(lines), lines[-1])
    return text.replace(WORK + "/", "").replace("|", "/")[:110]


def run(command, stdin=None):
    p = subprocess.run(command, stdin=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    return len(p.stdout) // 4, p.returncode, summary(p.stderr)


def zaudec(input_path):
    return run([ZAUDEC, "-q", "-t", "raw", "-o", "-", input_path])


def mpg123(input_path):
    return run(["mpg123", "-q", "-s", "-r", "44100", "--stereo", input_path])


def ffmpeg(input_path):
    return run(["ffmpeg", "-nostdin", "-v", "error", "-i", input_path, "-f", "s16le", "-ac", "2", "-ar", "44100", "-"])


def zaudec_stdin(input_path):
    with open(input_path, "rb") as f:
        return run([ZAUDEC, "-q", "-t", "raw", "-o", "-", "-"], stdin=f)


def zaudec_fifo(input_path):
    fifo = path("input.fifo")
    if os.path.exists(fifo):
        os.remove(fifo)
    os.mkfifo(fifo)

    def feed():
        with open(fifo, "wb") as out, open(input_path, "rb") as f:
            shutil.copyfileobj(f, out)

    writer = threading.Thread(target=feed)
    writer.start()
    result = run([ZAUDEC, "-q", "-t", "raw", "-o", "-", fifo])
    writer.join()
    return result


DECODERS = [("zaudec", zaudec), ("mpg123", mpg123), ("ffmpeg", ffmpeg)]


def damaged(source, name, mutate):
    with open(source, "rb") as f:
        data = bytearray(f.read())
    mutate(data)
    with open(path(name), "wb") as out:
        out.write(data)
    return path(name)


def main():
    a = make("a", 60, 44100, 2, ["sine", "220-880", "sine", "330-990"], ["-V", "2"])
    b = make("b", 60, 44100, 2, ["pinknoise", "pinknoise"], ["-b", "192"])
    mono22 = make("mono22", 30, 22050, 1, ["sine", "300"], ["-b", "48", "-m", "m"])
    stereo48 = make("stereo48", 30, 48000, 2, ["sine", "500", "sine", "700"], ["-b", "160"])
    ab = write_joined("ab.mp3", [a, b])
    thirty = write_joined("thirty.mp3", [a if i % 2 == 0 else b for i in range(30)])
    mixed = write_joined("mixed.mp3", [a, mono22, stereo48, b])

    rows = []
    clean = {}

    def row(case, input_path, reference=None):
        cells = [case]
        for name, decode in DECODERS:
            samples, status, printed = decode(input_path)
            if reference is None:
                clean[(input_path, name)] = samples
                lost = ""
            else:
                lost = str(clean[(reference, name)] - samples)
            cells += [str(samples), lost, str(status), printed]
        rows.append(cells)

    row("a.mp3 (60 s)", a)
    row("b.mp3 (60 s)", b)
    row("a+b joined", ab)
    row("30 files joined (a, b, a, ...)", thirty)
    row("a + 22.05 kHz mono + 48 kHz stereo + b", mixed)
    rng = random.Random(1)
    size = os.path.getsize(ab)
    for k in range(5):
        cut_at = rng.randrange(size // 10, size)
        cut = damaged(ab, "cut%d.mp3" % k, lambda d, n=cut_at: d.__delitem__(slice(n, None)))
        row("a+b cut at byte %d" % cut_at, cut, ab)
    for rate in (1e-5, 1e-4, 1e-3):
        for seed in range(10):
            def mutate(d, rate=rate, seed=seed):
                r = random.Random(seed)
                for _ in range(max(1, int(len(d) * rate))):
                    d[r.randrange(len(d))] = r.randrange(256)
            name = "damaged_%g_%d.mp3" % (rate, seed)
            row("a+b, %g of bytes changed, seed %d" % (rate, seed), damaged(ab, name, mutate), ab)
    samples, status, printed = zaudec_stdin(ab)
    rows.append(["a+b on standard input (zaudec -)", str(samples), str(clean[(ab, "zaudec")] - samples), str(status), printed] + [""] * 8)
    samples, status, printed = zaudec_fifo(ab)
    rows.append(["a+b through a FIFO", str(samples), str(clean[(ab, "zaudec")] - samples), str(status), printed] + [""] * 8)

    header = ["case"] + [f"{n} {c}" for n, _ in DECODERS for c in ("samples", "lost", "exit", "printed")]
    print("| " + " | ".join(header) + " |")
    print("|" + "---|" * len(header))
    for cells in rows:
        print("| " + " | ".join(cells) + " |")


if __name__ == "__main__":
    main()
