// The info frame of a source through the C interface.
#include <cstring>
#include <new>

#include "source/source_object.h"
#include "source/xing_info.h"

// The answer of a source that does not override this; an override hands back its info through the
// pointer.
int32_t ZauSource::info_frame(const zau::XingInfo**) { return ZAU_ERR_NOT_OFFERED; }

namespace {

int32_t kind_code(zau::InfoFrameKind kind) {
    switch (kind) {
        case zau::InfoFrameKind::Info: return ZAUSOURCE_INFO_INFO;
        case zau::InfoFrameKind::Vbri: return ZAUSOURCE_INFO_VBRI;
        default: return ZAUSOURCE_INFO_XING;
    }
}

}  // namespace

extern "C" {

// Fills *info from the source's info frame. A source that has none but supports the query gives 0
// with the defaults set here.
int32_t zausource_info_frame(ZauSource* source, ZauSourceInfoFrame* info) {
    if (!source || !info) return ZAU_ERR_INVALID_ARGUMENT;
    *info = ZauSourceInfoFrame{};
    // Zero is a possible delay, so -1 marks both values as unknown.
    info->encoder_delay = info->encoder_padding = -1;
    const zau::XingInfo* x = nullptr;
    // An allocation failure becomes an error code here, as the exception must not reach a C
    // caller.
    try {
        const int32_t r = source->info_frame(&x);
        if (r != 0) return r;
    } catch (const std::bad_alloc&) {
        return ZAU_ERR_NO_MEMORY;
    }
    if (!x) return 0;
    info->kind = kind_code(x->kind);
    info->frames = x->frames;
    info->bytes = x->bytes;
    info->has_toc = x->has_toc ? 1 : 0;
    // Counts VBRI segments only; a Xing table shows in has_toc.
    info->toc_entries = static_cast<int32_t>(x->vbri_segment_bytes.size());
    info->frames_per_entry = x->vbri_frames_per_entry;
    info->vbri_version = x->vbri_version;
    info->vbri_delay = x->vbri_delay;
    info->has_lame_tag = x->has_lame_tag ? 1 : 0;
    info->encoder_delay = x->encoder_delay;
    info->encoder_padding = x->encoder_padding;
    info->has_track_gain = x->track_gain.present ? 1 : 0;
    info->has_album_gain = x->album_gain.present ? 1 : 0;
    info->track_gain_db = x->track_gain.gain_db;
    info->album_gain_db = x->album_gain.gain_db;
    info->peak = x->peak;
    // The copy below takes the source array's full size, so a smaller destination must stop the
    // build.
    static_assert(sizeof info->encoder >= sizeof x->encoder, "the encoder string fits");
    std::memcpy(info->encoder, x->encoder, sizeof x->encoder);
    return 0;
}

}  // extern "C"
