// Positioning: the source moves its own read position, then the decoder starts afresh there;
// the queries ask the source where the next byte the decoder reads stands.
#include <initializer_list>

#include "api/api_call.h"
#include "api/source_call.h"
#include "api/source_queries.h"

namespace zau {

namespace {

constexpr std::initializer_list<int32_t> kMoveCodes = {0,
                                                       ZAU_ERR_NOT_OFFERED,
                                                       ZAU_ERR_INVALID_ARGUMENT,
                                                       ZAU_ERR_UNSUPPORTED_STREAM,
                                                       ZAU_ERR_INVALID_HANDLE,
                                                       ZAU_ERR_BUSY,
                                                       ZAU_ERR_SOURCE_MOVE_REFUSED};

constexpr std::initializer_list<int32_t> kQueryCodes = {0,
                                                        ZAU_ERR_NOT_OFFERED,
                                                        ZAU_ERR_INVALID_ARGUMENT,
                                                        ZAU_ERR_UNSUPPORTED_STREAM,
                                                        ZAU_ERR_INVALID_HANDLE,
                                                        ZAU_ERR_BUSY,
                                                        ZAU_ERR_SOURCE_QUERY_FAILED};

constexpr std::initializer_list<int32_t> kAbsQueryCodes = {
    0, ZAU_ERR_INVALID_ARGUMENT, ZAU_ERR_UNSUPPORTED_STREAM, ZAU_ERR_INVALID_HANDLE, ZAU_ERR_BUSY, ZAU_ERR_SOURCE_QUERY_FAILED};

AudioSource* source_of(const AudioStream* stream) { return stream->window->source; }
intptr_t handle_of(const AudioStream* stream) { return stream->window->source_handle; }

// The source's answer to a move: a refusal (negative) is the result and nothing else happens;
// any other answer means the source has moved, so the decoder starts afresh there.
int32_t after_move(AudioStream* stream, int32_t answer) {
    if (answer < 0) return answer;
    reset_decoder(stream);
    return 0;
}

int32_t move_to_rate(AudioStream* stream, const RatePosition* position) {
    AudioSource* source = source_of(stream);
    return after_move(stream, call_slot(stream, source->set_rate_position, source, handle_of(stream), position));
}

int32_t move_to_abs(AudioStream* stream, const AbsPosition* position) {
    AudioSource* source = source_of(stream);
    return after_move(stream, call_slot(stream, source->set_abs_position, source, handle_of(stream), position));
}

// The source learns the bit rate first; a non-zero answer to that ends the move, and a
// positive one counts as success although nothing moved.
int32_t move_to_time(AudioStream* stream, const double* seconds) {
    AudioSource* source = source_of(stream);
    const SourceSetTimePositionFn set_time_position = source->set_time_position;
    if (!set_time_position) return ZAU_ERR_NOT_OFFERED;
    const int32_t announced = announce_bitrate(stream);
    if (announced != 0) return announced;
    return after_move(stream, call_slot(stream, set_time_position, source, handle_of(stream), seconds));
}

enum class TimeAfterMove { FromSource, Estimated };

// The common course of the set functions: the move, then the refreshed rate position and time.
template <class Move>
int32_t set_position(AudioStream* stream, TimeAfterMove time, Move move) {
    return stream_call(stream, HandleCheck::Idle, KindTest::Yes, kMoveCodes, [&]() -> int32_t {
        const int32_t moved = move();
        if (moved < 0) return moved;
        refresh_rate_position(stream);
        if (time == TimeAfterMove::FromSource) {
            refresh_time(stream);
        } else {
            // Zero makes the next Edit or raw retrieval estimate the time.
            stream->frame.time = 0.0;
        }
        return 0;
    });
}

int32_t query_abs_position(AudioStream* stream, AbsPosition* destination) {
    if (!destination) return ZAU_ERR_INVALID_ARGUMENT;
    AudioSource* source = source_of(stream);
    return call_slot(stream, source->get_abs_position, source, handle_of(stream), window_offset(stream), destination);
}

}  // namespace

}  // namespace zau

using namespace zau;

extern "C" {

ZAU_API int32_t ZAU_CALL zauSetRateAudioPosition(AudioStream* stream, RatePosition position) {
    return set_position(stream, TimeAfterMove::FromSource, [&] { return move_to_rate(stream, &position); });
}

ZAU_API int32_t ZAU_CALL zauSetRateAudioPositionEdit(AudioStream* stream, RatePosition position) {
    return set_position(stream, TimeAfterMove::Estimated, [&] { return move_to_rate(stream, &position); });
}

ZAU_API int32_t ZAU_CALL zauSetTimeAudioPosition(AudioStream* stream, double seconds) {
    return set_position(stream, TimeAfterMove::FromSource, [&] { return move_to_time(stream, &seconds); });
}

ZAU_API int32_t ZAU_CALL zauSetAbsAudioPosition(AudioStream* stream, AbsPosition position) {
    return set_position(stream, TimeAfterMove::FromSource, [&] { return move_to_abs(stream, &position); });
}

ZAU_API int32_t ZAU_CALL zauGetRateAudioPosition(AudioStream* stream, RatePosition* position) {
    return stream_call(stream, HandleCheck::Idle, KindTest::Yes, kQueryCodes,
                       [&] { return query_rate_position(stream, position); });
}

ZAU_API int32_t ZAU_CALL zauGetTimeAudioPosition(AudioStream* stream, double* seconds) {
    return stream_call(stream, HandleCheck::Plain, KindTest::Yes, kQueryCodes,
                       [&] { return query_time_position(stream, seconds); });
}

// Before the first frame there is no header rate to estimate from: the answer is then -1 and
// the double holds the source's edit time alone.
ZAU_API int32_t ZAU_CALL zauGetTimeAudioPositionEdit(AudioStream* stream, double* seconds) {
    return stream_call(stream, HandleCheck::Plain, KindTest::Yes, kQueryCodes,
                       [&] { return estimate_edit_time(stream, seconds); });
}

ZAU_API int32_t ZAU_CALL zauGetAbsAudioPosition(AudioStream* stream, AbsPosition* position) {
    return stream_call(stream, HandleCheck::Idle, KindTest::Yes, kAbsQueryCodes,
                       [&] { return query_abs_position(stream, position); });
}

}  // extern "C"
