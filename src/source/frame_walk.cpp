#include "source/frame_walk.h"

#include "source/frame_chain.h"

namespace zau {

bool find_frame_chain(BlockCursor& cursor, int64_t from, int64_t limit, uint32_t fixed, int32_t min_frames,
                      FrameChain* chain) {
    if (limit > cursor.size()) limit = cursor.size();
    for (int64_t offset = from < 0 ? 0 : from; offset < limit; ++offset) {
        const uint8_t* p = cursor.at(offset, 4);
        if (!p) return false;
        MpegHeader h;
        if (p[0] != 0xFF || !parse_mpeg_header(p, &h) || (fixed != 0 && h.fixed != fixed)) continue;
        if (chain_accepted(follow_chain(cursor, offset, h.fixed, min_frames, false))) {
            chain->offset = offset;
            chain->header = h;
            return true;
        }
    }
    return false;
}

bool build_frame_index(BlockCursor& cursor, const FrameChain& first, FrameIndex* index) {
    constexpr int32_t kResyncFrames = 2;
    index->offsets.clear();
    index->samples_per_frame = first.header.samples;
    index->sampling_rate = first.header.sampling_rate;
    index->truncated = false;
    const uint32_t fixed = first.header.fixed;
    int64_t offset = first.offset;
    while (offset < cursor.size()) {
        const uint8_t* p = cursor.at(offset, 4);
        MpegHeader h;
        if (p && parse_mpeg_header(p, &h) && h.fixed == fixed) {
            if (offset + h.frame_bytes > cursor.size()) {
                index->truncated = true;
                break;
            }
            index->offsets.push_back(offset);
            offset += h.frame_bytes;
            continue;
        }
        if (!p && cursor.failed()) return false;
        if (!p) {
            // Fewer than four bytes left: a header cut by the end, or stray bytes.
            const uint8_t* last = cursor.at(offset, 1);
            index->truncated = last && *last == 0xFF;
            break;
        }
        FrameChain next;
        if (!find_frame_chain(cursor, offset + 1, cursor.size(), fixed, kResyncFrames, &next)) break;
        offset = next.offset;
    }
    return !cursor.failed();
}

}  // namespace zau
