// The metadata of a source as key/value entries: the contents of the ID3v2, APE and ID3v1 tags
// around an elementary stream (read with TagLib where the build has it), or a container's
// metadata. Keys are TagLib's property names ("TITLE", "ARTIST", "ALBUM", "TRACKNUMBER",
// "DATE", "COMMENT", "GENRE", ...); a key with several values has one entry each.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "source/byte_run.h"
#include "zausource.h"

namespace zau {

struct TagEntry {
    std::string key;
    std::string value;
};

class TagSet {
public:
    // Adds the entries of one more tag: those of a key that an earlier tag already gave are
    // left out, so the tags added first take precedence. Keys that are no plain ASCII name, or
    // longer than the C record holds, are dropped; values are cut to fit it (at a UTF-8
    // character boundary); entries beyond ZAUSOURCE_MAX_TAG_ENTRIES are dropped, the main
    // fields (title, artist, album, track number, date, comment, genre) taken first.
    void merge(const std::vector<TagEntry>& tag);

    const std::vector<TagEntry>& entries() const { return entries_; }
    // ZAUSOURCE_TAG_* bits of the tags found, the first ID3v2 tag's major version, and whether
    // the contents were read (not only the tags located).
    int32_t kinds = 0;
    int32_t id3v2_version = 0;
    bool readable = false;

private:
    std::vector<TagEntry> entries_;
};

// The tags around the audio of a run of an elementary stream (as the file source skips them).
// False when reading fails.
bool read_tags(ByteRun& run, TagSet* set);

// The same for the file at path.
bool read_file_tags(const std::string& path, TagSet* set);

}  // namespace zau
