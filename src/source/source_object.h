// The object behind every ZauSource: the slot record handed to the library, and the virtual
// operations that serve the slots. Each concrete source (bytes in memory, a file, a container)
// overrides what it offers.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "source/tag_list.h"
#include "zausource.h"

namespace zau {
struct XingInfo;
}

// The slot record handed to the library, followed by the object that serves it, so that a
// slot turns the AudioSource address back into its source.
struct ZauSourceBinding {
    AudioSource slots;
    ZauSource* owner;
};

struct ZauSource {
    ZauSource();
    ZauSource(const ZauSource&) = delete;
    ZauSource& operator=(const ZauSource&) = delete;
    virtual ~ZauSource() = default;

    static ZauSource* of(AudioSource* source) { return reinterpret_cast<ZauSourceBinding*>(source)->owner; }

    // Slot operations; results as the library expects them.
    virtual void read(InputWindow* window, int32_t* count) = 0;
    virtual int32_t stream_list(StreamList* list) = 0;
    virtual int32_t abs_position(int32_t offset, AbsPosition* out) = 0;
    virtual int32_t move_to_abs(const AbsPosition& position) = 0;
    virtual int32_t rate_position(int32_t offset, RatePosition* out) = 0;
    virtual int32_t move_to_rate(const RatePosition& position) = 0;
    virtual int32_t time_position(int32_t offset, double* seconds) = 0;
    virtual int32_t move_to_time(double seconds) = 0;
    virtual int32_t get_property(int32_t property, int32_t* value) = 0;
    virtual int32_t set_property(int32_t property, int32_t* value) = 0;
    virtual int32_t edit_time_position(int32_t* offset, double* seconds) = 0;

    // Host-side queries.
    virtual const char* format_name() const = 0;
    virtual int32_t stream_count() const = 0;
    virtual bool stream_info(int32_t index, ZauSourceStreamInfo* info) const = 0;
    virtual void progress(int64_t* position, int64_t* size) const = 0;
    virtual int32_t encoder_info(ZauSourceEncoderInfo* info);
    virtual int32_t scan_frames(ZauSourceFrameScan* scan);
    // The info frame of an elementary stream: 0 with *info null when there is none.
    virtual int32_t info_frame(const zau::XingInfo** info);
    // The tags, read by tag_loader at the first request (none when there is no loader): 0, or
    // ZAU_ERR_FAILURE when reading fails.
    int32_t tags(const zau::TagSet** set);
    std::function<bool(zau::TagSet*)> tag_loader;

    // The first failure met while serving the slots (reads after an I/O error deliver nothing).
    void fail(int32_t code, const std::string& message);
    int32_t last_error(ZauSourceError* error) const;

    ZauSourceBinding binding;

private:
    int32_t error_code_ = ZAUSOURCE_OK;
    std::string error_message_;
    std::unique_ptr<zau::TagSet> tags_;
};

namespace zau {

// Fills a caller's error record (which may be null).
void set_error(ZauSourceError* error, int32_t code, const std::string& message);

}  // namespace zau
