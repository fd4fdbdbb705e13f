#include "decoder/tables.h"

namespace zau {

float ScalefactorTable[64];

void build_scalefactor_table() {}

}  // namespace zau
