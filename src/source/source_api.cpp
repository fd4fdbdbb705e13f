#include "source/byte_source.h"

extern "C" {

AudioSource* zausource_audio(ZauSource* source) { return source ? &source->binding.slots : nullptr; }

void zausource_close(ZauSource* source) { delete source; }

}  // extern "C"
