/*
 * Opens a media container with libavformat and delivers the packets of one selected MPEG audio
 * stream as a run of bytes. Packets go from av_read_frame into ahead_, then into current_, from
 * which read() copies chunks. Each chunk is remembered with its stream offset, container position
 * and time, and position queries are answered from that record. A successful seek drops the
 * buffered packets and the record, while the count of delivered bytes runs on. open_av_container
 * creates the source and must list its streams before use, because that is what selects the active
 * one.
 */
#include "source/container/av_container.h"
#include "source/container/container_tags.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
}

#include "source/byte_source.h"
#include "source/file_run.h"

namespace zau {

namespace {

constexpr int32_t kFirstMpegId = ZAU_STREAM_ID_FIRST_AUDIO;
// Both end ids belong to the range, hence the 1.
constexpr int32_t kMpegIdCount = ZAU_STREAM_ID_LAST_AUDIO - ZAU_STREAM_ID_FIRST_AUDIO + 1;
// Below this libavformat is only guessing (a file extension, a few plausible bytes).
constexpr int32_t kConfidentProbeScore = AVPROBE_SCORE_MAX / 4;
// Delivered chunks remembered for positions within the library's 2048-byte history.
constexpr size_t kChunkMemory = 64;
// NaN marks an unknown time. Comparisons with it are false, so it has to be tested with
// std::isnan.
constexpr double kNoTime = std::numeric_limits<double>::quiet_NaN();

std::string av_message(int error) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    return text;
}

// Audio streams of other codecs are listed but cannot be selected.
bool is_mpeg_audio(AVCodecID codec) { return codec == AV_CODEC_ID_MP1 || codec == AV_CODEC_ID_MP2 || codec == AV_CODEC_ID_MP3; }

// One packet of the selected stream, as it is handed out in chunks.
struct Packet {
    std::vector<uint8_t> data;
    // -1 while the container position is unknown; container_position() reports that as 0.
    int64_t container_pos = -1;
    double time = kNoTime;  // seconds since the container's start
    double duration = 0.0;  // seconds
};

// A delivered chunk: where its bytes lie in the elementary stream and in the container.
struct Chunk {
    int64_t stream_begin = 0;  // elementary-stream bytes delivered before it
    int32_t size = 0;
    int64_t container_pos = -1;
    double time = kNoTime;
    double duration = 0.0;
};

// av_index is the stream's place in format_->streams, while id is the number callers select it by;
// the two must not be mixed up.
struct StreamEntry {
    int av_index;
    int32_t id;
    int32_t type;
};

// Owns the format context and the packet once constructed and frees both in its destructor.
class ContainerSource final : public ZauSource {
public:
    ContainerSource(AVFormatContext* format, AVPacket* packet) : format_(format), packet_(packet) {}
    ~ContainerSource() override {
        av_packet_free(&packet_);
        avformat_close_input(&format_);
    }

    void list_streams();
    bool has_audio() const { return !streams_.empty(); }

    void read(InputWindow* window, int32_t* count) override;
    int32_t stream_list(StreamList* list) override;
    int32_t abs_position(int32_t offset, AbsPosition* out) override;
    int32_t move_to_abs(const AbsPosition& position) override;
    int32_t rate_position(int32_t offset, RatePosition* out) override;
    int32_t move_to_rate(const RatePosition& position) override;
    int32_t time_position(int32_t offset, double* seconds) override;
    int32_t move_to_time(double seconds) override;
    int32_t get_property(int32_t property, int32_t* value) override;
    int32_t set_property(int32_t property, int32_t* value) override;
    int32_t edit_time_position(int32_t* offset, double* seconds) override;

    const char* format_name() const override { return format_->iformat->name; }
    int32_t stream_count() const override { return static_cast<int32_t>(streams_.size()); }
    bool stream_info(int32_t index, ZauSourceStreamInfo* info) const override;
    void progress(int64_t* position, int64_t* size) const override;

private:
    // Callers must make sure first that active_ is not negative.
    AVStream* active_stream() const { return format_->streams[streams_[active_].av_index]; }
    double start_seconds() const {
        // The container's start time is in units of 1 / AV_TIME_BASE seconds, so 1400000 means 1.4
        // seconds; an unknown start counts as 0.
        return format_->start_time == AV_NOPTS_VALUE ? 0.0 : static_cast<double>(format_->start_time) / AV_TIME_BASE;
    }
    // The next packet of the selected stream into ahead_; false at the end or on failure.
    bool fetch_ahead();
    bool ensure_ahead();
    void forget_packets();
    int32_t byte_seek(int64_t position);
    // The chunk that holds the elementary-stream byte, or the next packet's bytes beyond the last.
    Chunk chunk_at(int64_t stream_byte);
    double time_in(const Chunk& chunk, int64_t stream_byte) const;
    int64_t container_position(int32_t offset);

    AVFormatContext* format_;
    AVPacket* packet_;
    std::vector<StreamEntry> streams_;  // the audio streams, in list order
    int active_ = -1;                   // index into streams_ of the selected MPEG audio stream
    int32_t bitrate_ = 0;               // property 12

    Packet current_;           // the packet being delivered
    size_t current_used_ = 0;  // its bytes delivered
    bool has_ahead_ = false;
    Packet ahead_;  // the packet after it, read in advance
    bool at_end_ = false;
    bool demuxed_ = false;         // packets were read since opening or the last seek
    double skip_until_ = kNoTime;  // after a time seek: drop packets that end before this time
    int64_t delivered_ = 0;        // elementary-stream bytes delivered in all
    std::deque<Chunk> chunks_;     // the last chunks delivered, newest at the back
};

void ContainerSource::list_streams() {
    // "mpeg" is libavformat's name for the MPEG program stream, whose stream ids are the ids found
    // in the data. Only there are they kept; other containers number streams in their own ways.
    const bool program_stream = std::strcmp(format_->iformat->name, "mpeg") == 0;
    int32_t mpeg_count = 0;
    for (unsigned i = 0; i < format_->nb_streams; ++i) {
        const AVStream* st = format_->streams[i];
        if (st->codecpar->codec_type != AVMEDIA_TYPE_AUDIO) continue;
        StreamEntry entry{static_cast<int>(i), st->id, ZAUSOURCE_STREAM_TYPE_OTHER_AUDIO};
        if (is_mpeg_audio(st->codecpar->codec_id)) {
            const bool pes_id = program_stream && st->id >= kFirstMpegId && st->id < kFirstMpegId + kMpegIdCount;
            // Outside program streams the ids are given out in order, so the third MPEG audio
            // stream gets kFirstMpegId + 2. A stream that gets no id from the range keeps
            // libavformat's id and the other-audio type.
            if (pes_id || (!program_stream && mpeg_count < kMpegIdCount)) {
                entry.id = pes_id ? st->id : kFirstMpegId + mpeg_count;
                entry.type = ZAU_STREAM_TYPE_AUDIO;
                ++mpeg_count;
            }
        }
        streams_.push_back(entry);
        // The first selectable stream becomes the active one. If there is none, active_ stays -1,
        // and fetching and seeking refuse to work.
        if (entry.type == ZAU_STREAM_TYPE_AUDIO && active_ < 0) active_ = static_cast<int>(streams_.size() - 1);
    }
}

bool ContainerSource::fetch_ahead() {
    if (active_ < 0 || at_end_ || last_error(nullptr) != ZAUSOURCE_OK) return false;
    const int wanted = streams_[active_].av_index;
    for (;;) {
        const int r = av_read_frame(format_, packet_);
        // Set before the result is looked at, because a read that fails may have moved the demuxer
        // too.
        demuxed_ = true;
        if (r < 0) {
            // Errors count as the end as well, so the demuxer is not asked again until
            // forget_packets() clears the mark.
            at_end_ = true;
            if (r != AVERROR_EOF) fail(ZAUSOURCE_ERR_CONTAINER, "read error: " + av_message(r));
            return false;
        }
        // Packets of other streams are lost at this point, which is why selecting another stream
        // later needs a seek.
        if (packet_->stream_index != wanted || packet_->size <= 0) {
            av_packet_unref(packet_);
            continue;
        }
        const AVRational base = format_->streams[wanted]->time_base;
        Packet p;
        // Times count from the container's start: a pts of 126000 in units of 1/90000 is 1.4
        // seconds, which becomes 0 if the container starts at 1.4.
        p.time = packet_->pts == AV_NOPTS_VALUE ? kNoTime : packet_->pts * av_q2d(base) - start_seconds();
        p.duration = packet_->duration > 0 ? packet_->duration * av_q2d(base) : 0.0;
        // Packets that a parser split off a larger one have no position of their own: they
        // come from the one before.
        p.container_pos = packet_->pos >= 0 ? packet_->pos : (has_ahead_ ? ahead_.container_pos : current_.container_pos);
        // After a seek to 10.0, a packet from 9.960 to 9.986 is dropped, while one from 9.986 to
        // 10.012 is kept and ends the skipping. A packet without a time also ends it, as there is
        // nothing to compare.
        if (!std::isnan(skip_until_)) {
            if (!std::isnan(p.time) && p.time + p.duration <= skip_until_) {
                av_packet_unref(packet_);
                continue;
            }
            skip_until_ = kNoTime;
        }
        // The bytes must be copied before av_packet_unref gives up the packet's reference to its
        // buffer.
        p.data.assign(packet_->data, packet_->data + packet_->size);
        av_packet_unref(packet_);
        ahead_ = std::move(p);
        has_ahead_ = true;
        return true;
    }
}

// Reads only when no packet is waiting, so a position query can look at the next packet without
// taking it away from read().
bool ContainerSource::ensure_ahead() { return has_ahead_ || fetch_ahead(); }

// Discards what belongs to the old place in the container and lets fetching start again after the
// end. delivered_ is not reset, so stream offsets keep rising across seeks. With chunks_ empty,
// chunk_at() answers from the packet ahead until the next read.
void ContainerSource::forget_packets() {
    current_ = Packet{};
    current_used_ = 0;
    has_ahead_ = false;
    ahead_ = Packet{};
    at_end_ = false;
    chunks_.clear();
}

void ContainerSource::read(InputWindow* window, int32_t* count) {
    if (current_used_ >= current_.data.size()) {
        if (!ensure_ahead()) {
            *count = 0;
            return;
        }
        current_ = std::move(ahead_);
        current_used_ = 0;
        // The data has moved to current_, so ahead_ must no longer count as filled.
        has_ahead_ = false;
    }
    const size_t left = current_.data.size() - current_used_;
    // A chunk never spans two packets, which gives it a single position and time. With 417 bytes
    // left, a request for 1000 gets 417, and the next read starts the next packet.
    const int32_t n = static_cast<int32_t>(std::min<size_t>(left, *count > 0 ? static_cast<size_t>(*count) : 0));
    std::memcpy(window->data_start, current_.data.data() + current_used_, static_cast<size_t>(n));

    Chunk chunk;
    chunk.stream_begin = delivered_;
    chunk.size = n;
    chunk.container_pos = current_.container_pos;
    // Time is spread evenly over a packet's bytes: 100 bytes into a packet of 400 that starts at
    // 2.0 and lasts 0.024 seconds, the chunk starts at 2.006. The division is by at least 1, since
    // fetch_ahead() passes over empty packets.
    const double share = static_cast<double>(current_used_) / static_cast<double>(current_.data.size());
    chunk.time = std::isnan(current_.time) ? kNoTime : current_.time + share * current_.duration;
    chunk.duration = current_.duration * n / static_cast<double>(current_.data.size());
    // When the time is unknown, the window keeps the value it had.
    if (!std::isnan(chunk.time)) window->chunk_time = chunk.time;
    chunks_.push_back(chunk);
    // Drops the oldest chunk once the limit is passed; chunk_at() answers for bytes before the
    // record with the oldest one left.
    if (chunks_.size() > kChunkMemory) chunks_.pop_front();

    current_used_ += static_cast<size_t>(n);
    delivered_ += n;
    *count = n;
}

// Not const, since it may have to read a packet ahead to answer.
Chunk ContainerSource::chunk_at(int64_t stream_byte) {
    for (auto it = chunks_.rbegin(); it != chunks_.rend(); ++it) {
        if (stream_byte >= it->stream_begin && stream_byte < it->stream_begin + it->size) return *it;
        // Chunks follow each other without gaps, so a byte beyond this one cannot lie in an older
        // one.
        if (stream_byte >= it->stream_begin + it->size) break;
    }
    if (!chunks_.empty() && stream_byte < chunks_.front().stream_begin) return chunks_.front();
    // Beyond what was delivered: the rest of the current packet, else the packet ahead.
    Chunk next;
    next.stream_begin = delivered_;
    if (current_used_ < current_.data.size()) {
        const double share = static_cast<double>(current_used_) / static_cast<double>(current_.data.size());
        next.container_pos = current_.container_pos;
        next.time = std::isnan(current_.time) ? kNoTime : current_.time + share * current_.duration;
        // The part of the packet not yet delivered has the remaining share of its duration.
        next.duration = current_.duration * (1.0 - share);
        next.size = static_cast<int32_t>(current_.data.size() - current_used_);
    } else if (ensure_ahead()) {
        next.container_pos = ahead_.container_pos;
        next.time = ahead_.time;
        next.duration = ahead_.duration;
        next.size = static_cast<int32_t>(ahead_.data.size());
    } else {
        // Nothing follows, so the position is the container's size and the time is the end of the
        // last chunk. If that chunk's time is unknown, the NaN carries through the sum.
        next.container_pos = avio_size(format_->pb);
        next.time = chunks_.empty() ? kNoTime : chunks_.back().time + chunks_.back().duration;
    }
    return next;
}

// Within a chunk the time runs on at the chunk's own pace, else at the bit rate.
double ContainerSource::time_in(const Chunk& chunk, int64_t stream_byte) const {
    if (std::isnan(chunk.time)) return kNoTime;
    const int64_t into = stream_byte - chunk.stream_begin;
    // Bytes before the chunk get its start time, as when chunk_at() falls back to the oldest
    // chunk.
    if (into <= 0) return chunk.time;
    if (chunk.size > 0 && into <= chunk.size) return chunk.time + chunk.duration * into / chunk.size;
    // Beyond the chunk, 2000 bytes at 128000 bits per second add 0.125 seconds. Without a set bit
    // rate the time stays at the chunk's start.
    return bitrate_ > 0 ? chunk.time + into * 8.0 / bitrate_ : chunk.time;
}

int64_t ContainerSource::container_position(int32_t offset) {
    // Offsets count from the first byte of the chunk delivered last, or from 0 when no chunk is
    // remembered.
    const int64_t chunk_begin = chunks_.empty() ? 0 : chunks_.back().stream_begin;
    return std::max<int64_t>(0, chunk_at(chunk_begin + offset).container_pos);
}

int32_t ContainerSource::stream_list(StreamList* list) {
    const bool any_mpeg =
        std::any_of(streams_.begin(), streams_.end(), [](const StreamEntry& e) { return e.type == ZAU_STREAM_TYPE_AUDIO; });
    list->kind = any_mpeg ? ZAU_STREAM_KIND_MPEG_AUDIO : (streams_.empty() ? ZAU_STREAM_KIND_NONE : 2);
    const int32_t count = static_cast<int32_t>(streams_.size());
    if (list->entries) {
        for (int32_t i = 0; i < count && i < list->capacity; ++i) {
            list->entries[i] = StreamListEntry{streams_[i].id, streams_[i].av_index, streams_[i].type};
        }
    }
    // The full number of streams, even when fewer entries fitted, so the caller can tell how much
    // room is needed.
    list->filled = count;
    return 0;
}

int32_t ContainerSource::abs_position(int32_t offset, AbsPosition* out) {
    // The position is that of the packet in the container, so all bytes of one packet give the
    // same value.
    encode_position(container_position(offset), out->bytes, sizeof out->bytes);
    return 0;
}

int32_t ContainerSource::rate_position(int32_t offset, RatePosition* out) {
    encode_position(container_position(offset), out->bytes, sizeof out->bytes);
    return 0;
}

int32_t ContainerSource::byte_seek(int64_t position) {
    // Some formats cannot be entered at an arbitrary byte, and libavformat marks them with this
    // flag.
    if (active_ < 0 || position < 0 || (format_->iformat->flags & AVFMT_NO_BYTE_SEEK)) return ZAU_ERR_SOURCE_MOVE_REFUSED;
    if (av_seek_frame(format_, -1, position, AVSEEK_FLAG_BYTE) < 0) return ZAU_ERR_SOURCE_MOVE_REFUSED;
    // Done only after the seek has succeeded, so a refused move keeps the buffered packets and the
    // chunk record.
    forget_packets();
    demuxed_ = false;
    return 0;
}

int32_t ContainerSource::move_to_abs(const AbsPosition& position) { return byte_seek(decode_position(position.bytes)); }

int32_t ContainerSource::move_to_rate(const RatePosition& position) { return byte_seek(decode_position(position.bytes)); }

int32_t ContainerSource::time_position(int32_t offset, double* seconds) {
    const int64_t chunk_begin = chunks_.empty() ? 0 : chunks_.back().stream_begin;
    const int64_t byte = chunk_begin + offset;
    const double t = time_in(chunk_at(byte), byte);
    if (std::isnan(t)) return ZAU_ERR_SOURCE_QUERY_FAILED;
    *seconds = t;
    return 0;
}

// Seeks to a key point at or before the time, then drops the packets that end before it, so
// that the first packet delivered holds the time.
int32_t ContainerSource::move_to_time(double seconds) {
    // Keeps NaN, infinite and negative times away from the cast to a timestamp.
    if (active_ < 0 || !std::isfinite(seconds) || seconds < 0) return ZAU_ERR_SOURCE_MOVE_REFUSED;
    AVStream* st = active_stream();
    // Puts back the container's start time, which fetch_ahead() takes off packet times.
    const double target = seconds + start_seconds();
    // Rounding down keeps the timestamp from passing the target: 1.5 seconds in units of 1/90000
    // gives 135000.
    const int64_t ts = static_cast<int64_t>(std::floor(target / av_q2d(st->time_base)));
    // If the backward seek is refused, the second call accepts any point on either side of the
    // timestamp, so delivery may then start after the requested time.
    if (av_seek_frame(format_, st->index, ts, AVSEEK_FLAG_BACKWARD) < 0 &&
        avformat_seek_file(format_, st->index, INT64_MIN, ts, INT64_MAX, 0) < 0) {
        return ZAU_ERR_SOURCE_MOVE_REFUSED;
    }
    forget_packets();
    demuxed_ = false;
    // Without the container's start, because it is compared with packet times that have it taken
    // off.
    skip_until_ = seconds;
    return 0;
}

int32_t ContainerSource::get_property(int32_t property, int32_t* value) {
    switch (property) {
        case ZAU_PROPERTY_ACTIVE_STREAM:
            if (active_ < 0) return ZAU_ERR_INVALID_ARGUMENT;
            *value = streams_[active_].id;
            return 0;
        case ZAU_PROPERTY_BITRATE: *value = bitrate_; return 0;
        default: return ZAU_ERR_INVALID_ARGUMENT;
    }
}

// Selecting another stream continues at the time reached (the start, before any read), since
// the packets of the new stream read so far were passed over.
int32_t ContainerSource::set_property(int32_t property, int32_t* value) {
    if (property == ZAU_PROPERTY_BITRATE) {
        bitrate_ = *value;
        return 0;
    }
    if (property != ZAU_PROPERTY_ACTIVE_STREAM) return ZAU_ERR_INVALID_ARGUMENT;
    const auto found = std::find_if(streams_.begin(), streams_.end(),
                                    [value](const StreamEntry& e) { return e.id == *value && e.type == ZAU_STREAM_TYPE_AUDIO; });
    if (found == streams_.end()) return ZAU_ERR_INVALID_ARGUMENT;
    const int selected = static_cast<int>(found - streams_.begin());
    // Selecting the active stream again must not disturb the packets already buffered.
    if (selected == active_) return 0;
    const bool reposition = demuxed_;
    double resume = 0.0;
    // The time has to be asked for before active_ changes and the packets are forgotten, since it
    // comes from the old stream's chunks. An unknown or negative time resumes at the start.
    if (reposition && (time_position(0, &resume) != 0 || resume < 0)) resume = 0.0;
    active_ = selected;
    forget_packets();
    // If the move by time is refused, the start of the container is tried by byte. Only when both
    // fail is an error recorded; the call still returns 0, as the stream has been selected.
    if (reposition && move_to_time(resume) != 0 && byte_seek(0) != 0) {
        fail(ZAUSOURCE_ERR_CONTAINER, "cannot move to the selected stream");
    }
    return 0;
}

int32_t ContainerSource::edit_time_position(int32_t*, double* seconds) {
    *seconds = chunks_.empty() || std::isnan(chunks_.back().time) ? 0.0 : chunks_.back().time;
    return 0;
}

bool ContainerSource::stream_info(int32_t index, ZauSourceStreamInfo* info) const {
    if (index < 0 || index >= stream_count()) return false;
    const StreamEntry& entry = streams_[index];
    const AVStream* st = format_->streams[entry.av_index];
    *info = ZauSourceStreamInfo{};
    info->stream_id = entry.id;
    info->type = entry.type;
    info->channels = st->codecpar->ch_layout.nb_channels;
    info->sampling_rate = st->codecpar->sample_rate;
    // libavformat keeps the bit rate in 64 bits, so it is capped before it is narrowed.
    info->bit_rate = static_cast<int32_t>(std::min<int64_t>(st->codecpar->bit_rate, INT32_MAX));
    // The stream's own duration comes first, in the stream's time base; the container's is in
    // units of 1 / AV_TIME_BASE. With neither, the field keeps its initial value.
    if (st->duration != AV_NOPTS_VALUE) {
        info->duration = st->duration * av_q2d(st->time_base);
    } else if (format_->duration != AV_NOPTS_VALUE) {
        info->duration = static_cast<double>(format_->duration) / AV_TIME_BASE;
    }
    // Cuts a codec name that is too long for the field and still ends it with a zero.
    std::snprintf(info->codec, sizeof info->codec, "%s", avcodec_get_name(st->codecpar->codec_id));
    return true;
}

// Reports libavformat's place in the container, which can be ahead of the bytes delivered because
// of its buffering and the packet read in advance. Without an I/O context both values are 0.
void ContainerSource::progress(int64_t* position, int64_t* size) const {
    *position = format_->pb ? avio_tell(format_->pb) : 0;
    *size = format_->pb ? avio_size(format_->pb) : 0;
}

}  // namespace

// Returns null with code and message set when opening fails. require_audio is for data that may
// not be a container at all: it asks for a confident probe and at least one audio stream.
std::unique_ptr<ZauSource> open_av_container(const char* path, bool require_audio, int32_t* code, std::string* message) {
    if (!check_regular_file(path, code, message)) return nullptr;
    // The name is a file's: libavformat must not read it as a URL or a protocol, nor open
    // anything but files while reading it.
    const std::string url = std::string("file:") + path;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVFormatContext* format = nullptr;
    // On failure this call frees the context itself, so the error return below has nothing to
    // close.
    int r = avformat_open_input(&format, url.c_str(), nullptr, &options);
    // avformat_open_input leaves the options it did not use in the dictionary, so it is freed
    // after success and failure alike.
    av_dict_free(&options);
    // When the container is only a guess (require_audio), any failure means that the data is
    // neither MPEG audio nor a container.
    if (r < 0) {
        *code = require_audio ? ZAUSOURCE_ERR_NO_AUDIO : ZAUSOURCE_ERR_CONTAINER;
        *message = require_audio ? "no MPEG audio stream found" : "cannot open as a container: " + av_message(r);
        return nullptr;
    }
    // AVPROBE_SCORE_MAX is 100, so a score of 24 is turned down and 25 is accepted.
    if (require_audio && format->probe_score < kConfidentProbeScore) {
        avformat_close_input(&format);
        *code = ZAUSOURCE_ERR_NO_AUDIO;
        *message = "no MPEG audio stream found";
        return nullptr;
    }
    r = avformat_find_stream_info(format, nullptr);
    AVPacket* packet = r < 0 ? nullptr : av_packet_alloc();
    // Reached for two reasons with the same cleanup; r tells a failed stream analysis from a
    // failed allocation.
    if (!packet) {
        avformat_close_input(&format);
        *code = r < 0 ? ZAUSOURCE_ERR_CONTAINER : ZAUSOURCE_ERR_NO_MEMORY;
        *message = r < 0 ? "cannot read the container: " + av_message(r) : "out of memory";
        return nullptr;
    }
    std::unique_ptr<ContainerSource> source;
    try {
        source = std::make_unique<ContainerSource>(format, packet);
    } catch (...) {
        // Until the constructor has finished, both objects still belong to this function.
        // Afterwards the source's destructor frees them, so later returns must not.
        av_packet_free(&packet);
        avformat_close_input(&format);
        throw;
    }
    source->list_streams();
    if (require_audio && !source->has_audio()) {
        *code = ZAUSOURCE_ERR_NO_AUDIO;
        *message = std::string("no audio stream in the container (") + format->iformat->name + ")";
        // Returning destroys the source and closes format with it, so the message had to be built
        // from format before this.
        return nullptr;
    }
    source->tag_loader = container_tag_loader(format);
    return source;
}

}  // namespace zau
