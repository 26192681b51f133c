// libFuzzer's entry point over the NCM merge.
#include "FuzzNcmMerge.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzNcmMerge(data, size);
    return 0;
}
