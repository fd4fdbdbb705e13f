#!/usr/bin/env python3
"""Makes the overload fixtures in tests/data/overload/: hand-made MPEG-1 Layer I and Layer II
frames at 48 kHz whose subband samples add up beyond full scale in the synthesis.

Each channel that overloads carries the same slow sine (24 slots a period) in subbands 0 and 1,
each at half the wanted peak, so that the two add up to a peak of 1.4 or 2.0 times full scale
(32768 on the subband scale; a single subband never exceeds it). The first two thirds of every
stream are loud, the rest is at 0.3 of full scale, so that a decoder has to leave its headroom
again. All codes are valid: 15-bit codes in Layer I, 16-bit codes (65535 steps) in Layer II,
each subband at the smallest scale factor of the frame that holds its samples (index 0, full
scale, for the loud part).

Run it from anywhere: python3 tests/data/overload/make_overload_fixtures.py
"""
import math
import os

FULL_SCALE = 32768.0  # the subband scale: scale factor index 0
SAMPLING_FREQUENCY = 1  # header code of 48 kHz
PERIOD = 24  # slots of one sine period


class BitWriter:
    def __init__(self):
        self.bits = []

    def put(self, value, count):
        self.bits.extend((value >> i) & 1 for i in range(count - 1, -1, -1))

    def frame(self, length):
        assert len(self.bits) <= 8 * length, "frame too short for its payload"
        bits = self.bits + [0] * (8 * length - len(self.bits))
        return bytes(int("".join(map(str, bits[i:i + 8])), 2) for i in range(0, len(bits), 8))


def put_header(w, layer_code, bitrate_index, mode):
    w.put(0xFFF, 12)
    w.put(1, 1)  # MPEG-1
    w.put(layer_code, 2)
    w.put(1, 1)  # no CRC
    w.put(bitrate_index, 4)
    w.put(SAMPLING_FREQUENCY, 2)
    w.put(0, 2)  # padding, private
    w.put(mode, 2)
    w.put(0, 2)  # mode extension
    w.put(0, 4)  # copyright, original, emphasis


def channel_slots(peak, slot_count):
    """Subband samples per slot for one channel; peak is the sum's, in units of full scale."""
    loud_slots = 2 * slot_count // 3
    slots = []
    for t in range(slot_count):
        level = peak if t < loud_slots else 0.3
        value = level / 2 * FULL_SCALE * math.sin(2 * math.pi * t / PERIOD)
        slots.append([value, value] + [0.0] * 30)
    return slots


def active_subbands(slots):
    return [sb for sb in range(32) if any(slot[sb] != 0.0 for slot in slots)]


def scalefactor_value(index):
    return FULL_SCALE * 2.0 ** (-index / 3)


def scalefactor_index(slots, sb):
    """The largest index (smallest scale factor) whose value holds the subband's samples."""
    peak = max(abs(slot[sb]) for slot in slots)
    index = 0
    while index < 62 and scalefactor_value(index + 1) >= peak:
        index += 1
    return index


def layer1_code(value, index):
    # value = (v x 2 / (2^15 - 1) - (2^15 - 2) / (2^15 - 1)) x scale factor; all ones is invalid.
    levels = 2 ** 15 - 1
    v = round((value / scalefactor_value(index) * levels + levels - 1) / 2)
    return max(0, min(levels - 1, v))


def layer1_stream(channels, frames):
    """Mono (channels: one list of slots) at 384 kbit/s: 12 slots a frame, 384 bytes."""
    (slots,) = channels
    out = b""
    for f in range(frames):
        block = slots[12 * f:12 * f + 12]
        active = active_subbands(block)
        w = BitWriter()
        put_header(w, 3, 12, 3)
        for sb in range(32):
            w.put(14 if sb in active else 0, 4)  # allocation 14: 15-bit codes
        indexes = {sb: scalefactor_index(block, sb) for sb in active}
        for sb in active:
            w.put(indexes[sb], 6)
        for slot in block:
            for sb in active:
                w.put(layer1_code(slot[sb], indexes[sb]), 15)
        out += w.frame(384)
    return out


# Table 3-B.2a (48 kHz, more than 48 kbit/s per channel), subbands 0..26: allocation field bits
# and the allocation code of 65535 steps.
LAYOUT_A_NBAL = [4] * 11 + [3] * 12 + [2] * 4
LAYOUT_A_ALLOC_65535 = [15] * 11 + [7] * 12 + [3] * 4
C_65535, D_MINUS_ONE_65535 = 1.00001525902, -0.99996948242


def layer2_code(value, index):
    # value = (v x 2 / 65536 + (D - 1)) x C x scale factor; all ones is invalid.
    v = round((value / scalefactor_value(index) / C_65535 - D_MINUS_ONE_65535) * 65536 / 2)
    return max(0, min(65534, v))


def layer2_stream(channels, frames, bitrate_index, frame_length):
    """Mono or stereo (one list of slots per channel): 36 slots a frame."""
    nch = len(channels)
    mode = 3 if nch == 1 else 0
    out = b""
    for f in range(frames):
        granules = [slots[36 * f:36 * f + 36] for slots in channels]
        active = [active_subbands(g) for g in granules]
        indexes = [{sb: scalefactor_index(g, sb) for sb in a} for g, a in zip(granules, active)]
        w = BitWriter()
        put_header(w, 2, bitrate_index, mode)
        for sb in range(27):
            for ch in range(nch):
                w.put(LAYOUT_A_ALLOC_65535[sb] if sb in active[ch] else 0, LAYOUT_A_NBAL[sb])
        for sb in range(27):
            for ch in range(nch):
                if sb in active[ch]:
                    w.put(2, 2)  # scfsi 2: one scale factor for the three parts
        for sb in range(27):
            for ch in range(nch):
                if sb in active[ch]:
                    w.put(indexes[ch][sb], 6)
        for g in range(12):
            for sb in range(27):
                for ch in range(nch):
                    if sb in active[ch]:
                        for k in range(3):
                            w.put(layer2_code(granules[ch][3 * g + k][sb], indexes[ch][sb]), 16)
        out += w.frame(frame_length)
    return out


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    layer1_frames, layer2_frames = 30, 10
    fixtures = {
        "layer1_peak_1_4.mp1": layer1_stream([channel_slots(1.4, 12 * layer1_frames)], layer1_frames),
        "layer1_peak_2_0.mp1": layer1_stream([channel_slots(2.0, 12 * layer1_frames)], layer1_frames),
        # Mono at 192 kbit/s (576-byte frames).
        "layer2_peak_1_4.mp2": layer2_stream([channel_slots(1.4, 36 * layer2_frames)], layer2_frames, 10, 576),
        # Stereo at 256 kbit/s (768-byte frames): the left channel overloads, the right stays at
        # 0.9 of full scale.
        "layer2_peak_2_0.mp2": layer2_stream(
            [channel_slots(2.0, 36 * layer2_frames), channel_slots(0.9, 36 * layer2_frames)], layer2_frames, 12,
            768),
    }
    for name, data in fixtures.items():
        with open(os.path.join(here, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
