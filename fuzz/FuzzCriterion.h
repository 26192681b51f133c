#pragma once
// The fuzzing entry of the filter criterion check, shared by the libFuzzer target and the corpus
// replay run by the ordinary tests.
#include <cstddef>
#include <cstdint>

// Feeds the bytes, read as UTF-8, to the criterion check. A refusal is a normal outcome; a criterion
// that passes must leave the filtered statement as built: one statement, the criterion whole
// inside the parentheses of its WHERE, nothing of it after them. A crash, a hang, a sanitizer
// report or a failed check (abort) is a finding.
void fuzzCriterion(const std::uint8_t* data, std::size_t size);
