#pragma once
// The fuzzing entry of the dialect layer, shared by the libFuzzer target and the corpus replay run
// by the ordinary tests.
#include <cstddef>
#include <cstdint>

// Feeds the bytes, read as UTF-8, to the tokenizer, the translator and the secret check. A refusal
// (EDatabaseError) is a normal outcome; a crash, a hang, a sanitizer report or a failed check of
// the output (abort) is a finding.
void fuzzTranslator(const std::uint8_t* data, std::size_t size);
