#!/usr/bin/python3
"""Alias rejection and passband of zaudec --rate, against sox and ffmpeg, with a stepped sine
sweep.

A sweep of steady sines (0.5 s each) at 48 kHz is encoded as Layer II (twolame, 384 kbit/s) and decoded
by zaudec to a 48 kHz WAV; zaudec converts the stream itself (--rate, with soxr and with the
library's linear converter), sox and ffmpeg convert that WAV. For each tone the level at its
frequency (passband) or at the frequency it folds to (above the new Nyquist frequency) is
measured in a Kaiser-windowed (beta 14) spectrum of the steady part, relative to the tone's level
in the 48 kHz decoding. A tone whose folded frequency the 48 kHz decoding itself holds at
nearly the converted level (the encoder's and the filterbank's own products) tells nothing about
aliasing and is left out of the rejection.

    tools/zaudec/measure/resampler_sweep.py [--zaudec build/default/bin/zaudec] [--rate 16000 ...]

Needs python3-numpy, twolame, sox and ffmpeg. The files are
made in a temporary folder that is removed afterwards.
"""
import argparse
import os
import subprocess
import sys
import tempfile
import wave

import numpy as np

SOURCE_RATE = 48000
TONE_SECONDS = 0.5
AMPLITUDE = 0.5  # -6 dBFS


def tone_frequencies():
    return [float(f) for f in list(range(250, 8000, 250)) + list(range(8000, 22001, 500))]


def write_sweep(path, frequencies):
    n = int(TONE_SECONDS * SOURCE_RATE)
    fade = int(0.02 * SOURCE_RATE)
    envelope = np.ones(n)
    envelope[:fade] = np.linspace(0, 1, fade)
    envelope[-fade:] = np.linspace(1, 0, fade)
    t = np.arange(n) / SOURCE_RATE
    signal = np.concatenate([AMPLITUDE * envelope * np.sin(2 * np.pi * f * t) for f in frequencies])
    pcm = np.round(signal * 32767).astype('<i2')
    with wave.open(path, 'wb') as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(SOURCE_RATE)
        w.writeframes(np.repeat(pcm, 2).tobytes())


def read_wav(path):
    with wave.open(path, 'rb') as w:
        rate = w.getframerate()
        channels = w.getnchannels()
        data = np.frombuffer(w.readframes(w.getnframes()), dtype='<i2').astype(np.float64) / 32768
    return rate, data.reshape(-1, channels)[:, 0]


def folded(frequency, rate):
    f = frequency % rate
    return rate - f if f > rate / 2 else f


def level_at(samples, rate, index, frequency):
    """Peak level (dBFS) near the frequency in the steady middle of tone index."""
    begin = int((index * TONE_SECONDS + 0.1) * rate)
    end = int((index * TONE_SECONDS + 0.4) * rate)
    part = samples[begin:end]
    window = np.kaiser(len(part), 14)
    spectrum = np.abs(np.fft.rfft(part * window)) * 2 / np.sum(window)
    bins = np.fft.rfftfreq(len(part), 1 / rate)
    near = np.abs(bins - frequency) <= max(30.0, 4 * rate / len(part))
    return 20 * np.log10(max(np.max(spectrum[near]), 1e-12))


def run(command):
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


def measure(zaudec, rate, folder, mpeg, reference):
    frequencies = tone_frequencies()
    nyquist = rate / 2
    outputs = {
        'zaudec (soxr)': [zaudec, '-q', '-y', '--rate', str(rate), '-o', None, mpeg],
        'zaudec --resampler linear': [zaudec, '-q', '-y', '--rate', str(rate), '--resampler', 'linear', '-o', None, mpeg],
        'sox (rate, default -h)': ['sox', reference, None, 'rate', str(rate)],
        'ffmpeg (swr default)': ['ffmpeg', '-nostdin', '-loglevel', 'error', '-y', '-i', reference, '-ar', str(rate), None],
    }
    ref_rate, ref = read_wav(reference)
    rows = []
    for name, command in outputs.items():
        out_path = os.path.join(folder, 'out-%d-%d.wav' % (rate, len(rows)))
        run([out_path if part is None else part for part in command])
        out_rate, out = read_wav(out_path)
        assert out_rate == rate, (name, out_rate)
        gains, rejections = [], []
        for i, f in enumerate(frequencies):
            source = level_at(ref, ref_rate, i, f)
            if source < -20:  # the encoder dropped this tone
                continue
            if f <= 0.9 * nyquist:
                gains.append(level_at(out, rate, i, f) - source)
            elif f >= 1.05 * nyquist:
                alias = folded(f, rate)
                converted = level_at(out, rate, i, alias)
                if level_at(ref, ref_rate, i, alias) < converted - 10:
                    rejections.append(source - converted)
        rows.append((name, min(rejections), float(np.median(rejections)), len(rejections), min(gains), max(gains)))
    return rows


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--zaudec', default=os.path.join(os.path.dirname(__file__), '../../../build/default/bin/zaudec'))
    parser.add_argument('--rate', type=int, action='append', help='output rates (default 16000 and 22050)')
    args = parser.parse_args()
    rates = args.rate or [16000, 22050]
    with tempfile.TemporaryDirectory() as folder:
        sweep = os.path.join(folder, 'sweep.wav')
        mpeg = os.path.join(folder, 'sweep.mp2')
        reference = os.path.join(folder, 'reference.wav')
        write_sweep(sweep, tone_frequencies())
        run(['twolame', '--quiet', '-b', '384', sweep, mpeg])
        run([args.zaudec, '-q', '-y', '-o', reference, mpeg])
        print('| 48 kHz to | converter | alias rejection, worst (dB) | median (dB) | tones | passband to 0.9 Nyquist, gain min / max (dB) |')
        print('|---|---|---|---|---|---|')
        for rate in rates:
            for name, worst, median, tones, low, high in measure(args.zaudec, rate, folder, mpeg, reference):
                print('| %d Hz | %s | %.1f | %.1f | %d | %+.2f / %+.2f |' % (rate, name, worst, median, tones, low, high))
    return 0


if __name__ == '__main__':
    sys.exit(main())
