/*
 * Builds the decoders' shared lookup tables once per process.
 */
#include "decoder/decoder_setup.h"

#include <mutex>

#include "decoder/layer2.h"
#include "decoder/tables.h"
#include "layer3/huffman.h"
#include "layer3/requantize.h"
#include "synthesis/polyphase.h"

namespace zau {

int32_t build_tables() {
    // Concurrent first callers wait until the build is complete; later calls skip it.
    static std::once_flag built;
    std::call_once(built, [] {
        build_synthesis_window();
        build_scalefactor_table();
        build_layer2_step_factors();
        build_huffman_tables();
        build_requant_tables();
    });
    return 0;
}

}  // namespace zau
