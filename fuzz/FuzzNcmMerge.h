#pragma once
// The fuzzing entry of the NCM merge, shared by the libFuzzer target and the corpus replay run by
// the ordinary tests.
#include <cstddef>
#include <cstdint>

// Reads the bytes as the fiscal service's answer body and merges it, object by object, into a local
// NCM copy that already holds two rows. A refusal (ENcmObjetoInvalido, EDatabaseError) is a normal
// outcome; a crash, a sanitizer report, any other exception or a copy left inconsistent (abort) is a
// finding.
void fuzzNcmMerge(const std::uint8_t* data, std::size_t size);
