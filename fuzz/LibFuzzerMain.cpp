// libFuzzer's entry point over the dialect layer.
#include "FuzzTranslator.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzTranslator(data, size);
    return 0;
}
