/*
 * Feeds each input to the export reader as a .dat file.
 */
#include "fuzz/fuzzfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzing::readAsExport(data, size, ".dat");
    return 0;
}
