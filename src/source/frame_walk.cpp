/*
 * Finds where a run of frames begins, then lists the offsets of the complete frames from there on.
 * The search tests each byte offset in turn, while the index is built by the same walker that
 * feeds the decoder, so both agree on what is a frame.
 */
#include "source/frame_walk.h"

#include "source/frame_chain.h"
#include "source/frame_walker.h"

namespace zau {

bool find_frame_chain(BlockCursor& cursor, int64_t from, int64_t limit, uint32_t fixed, int32_t min_frames, FrameChain* chain) {
    if (limit > cursor.size()) limit = cursor.size();
    for (int64_t offset = from < 0 ? 0 : from; offset < limit; ++offset) {
        const uint8_t* p = cursor.at(offset, 4);
        if (!p) return false;
        MpegHeader h;
        if (p[0] != 0xFF || !parse_mpeg_header(p, &h) || (fixed != 0 && h.fixed != fixed)) continue;
        // Channel count is left out of the comparison, so a run may mix mono and stereo frames.
        if (chain_accepted(follow_chain(cursor, offset, h.fixed, min_frames, false))) {
            chain->offset = offset;
            chain->header = h;
            return true;
        }
    }
    return false;
}

bool build_frame_index(ByteRun& run, const FrameChain& first, FrameIndex* index) {
    index->offsets.clear();
    index->samples_per_frame = first.header.samples;
    index->sampling_rate = first.header.sampling_rate;
    index->truncated = false;
    RunInput input(run);
    Lookahead bytes(input);
    FrameWalker walker(bytes, first.offset);
    WalkEvent event;
    while (walker.next(&event) && event.kind != WalkKind::End) {
        const bool frame = event.kind == WalkKind::Frame || event.kind == WalkKind::InfoFrame;
        if (frame && event.missing == 0) index->offsets.push_back(event.offset);
        // Overwritten by each event, so only the last one before the end decides.
        index->truncated = (frame && event.missing > 0) || (event.kind == WalkKind::Damage && event.damage == DamageKind::Cut);
    }
    return !bytes.failed();
}

}  // namespace zau
