/*
 * Copies decoder state into the stream's report records, then calls the user callback
 * synchronously with the stream's one callback record; with no callback set, nothing is copied.
 */
#include "api/callback_report.h"

#include "api/audio_stream.h"

namespace zau {

namespace {

void call_back(AudioStream* stream, int32_t kind) {
    UserCallbackRecord& record = stream->callback_record;
    record.kind = kind;
    record.header = &stream->report.header;
    record.user_data = stream->user_data;
    record.user_callback = stream->user_callback;
    stream->user_callback(&record);
}

}  // namespace

void report_header(AudioStream* stream) {
    if (!stream->user_callback) return;
    stream->report.header = stream->sync.header;
    call_back(stream, ZAU_REPORT_HEADER);
}

void report_decoded(AudioStream* stream) {
    if (!stream->user_callback) return;
    ReportRecords& report = stream->report;
    // Copied again, since the callback may have written into this copy during the header report.
    report.header = stream->sync.header;
    report.layer1 = stream->layer1;
    report.layer2 = stream->layer2;
    report.side_info = stream->layer3.side_info;
    // A header report leaves these layer pointers as the record last held them.
    UserCallbackRecord& record = stream->callback_record;
    record.layer1_data = &report.layer1;
    record.layer2_data = &report.layer2;
    record.side_info = &report.side_info;
    record.word5 = 0;
    call_back(stream, ZAU_REPORT_DECODED);
}

}  // namespace zau
