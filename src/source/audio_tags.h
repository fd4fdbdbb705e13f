// The metadata tags around the audio of an MPEG audio file: ID3v2 at the start (one or more),
// and at the end any sequence of ID3v1, APEv1/APEv2 and appended ID3v2 (with footer) tags.
#pragma once

#include <cstdint>
#include <vector>

#include "source/byte_run.h"

namespace zau {

struct AudioRange {
    int64_t begin = 0;
    int64_t end = 0;
};

// Size of the ID3v2 tag (header and footer included) whose header or footer, marked by the
// identifier ("ID3" or "3DI"), is at p (10 bytes); 0 when p holds none.
int64_t id3v2_tag_bytes(const uint8_t* p, const char* identifier);

// Size of the APE tag (its optional header included) whose footer or header is at p (32 bytes);
// 0 when none.
int64_t ape_tag_bytes(const uint8_t* p);

enum class TagKind { Id3v2, Id3v1, Apev1, Apev2 };

// One tag: its kind, its bytes [begin, end) in the run, and for ID3v2 the major version.
struct TagRange {
    TagKind kind = TagKind::Id3v2;
    int64_t begin = 0;
    int64_t end = 0;
    int32_t version = 0;
};

// The tags around the audio, those at the start first (in their order), then those at the end
// from the last back (the first 16 of them); audio gets the bytes between them. False when reading fails.
bool find_tag_ranges(BlockCursor& cursor, std::vector<TagRange>* tags, AudioRange* audio);

// The bytes of the run between the tags. A tag whose stated size does not fit in the file is
// taken for audio. False when reading fails.
bool find_audio_range(BlockCursor& cursor, AudioRange* range);

}  // namespace zau
