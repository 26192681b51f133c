// libFuzzer's entry point over the filter criterion check.
#include "FuzzCriterion.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzCriterion(data, size);
    return 0;
}
