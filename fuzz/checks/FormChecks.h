// What the form readers must hold to on any input, as checks that the fuzz targets and the
// ordinary tests both run: no error escapes but a read error, a rejected input leaves its target
// as it was, and what is accepted converts back identically.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace formchecks {

// Each returns what it found wrong with the input, or nothing.
using TCheck = std::string (*)(std::span<const std::uint8_t> input);

struct TFormCheck {
  const char* Name;  // also the name of its fuzz target and of its folders of inputs
  TCheck Run;
};

// The text reader: what it reads is written as text, and read again, identically; as binary,
// it gives the same text back.
std::string CheckTextForm(std::span<const std::uint8_t> input);
// The binary reader: what it reads is written, and read again, identically; its text, when it
// can be written, reads back to the same form.
std::string CheckBinaryForm(std::span<const std::uint8_t> input);
// ObjectTextToBinary: a rejected input leaves both streams as they were; text -> binary ->
// text -> binary is a fixed point.
std::string CheckTextToBinary(std::span<const std::uint8_t> input);
// ObjectBinaryToText: the same; binary -> text -> binary -> text is a fixed point.
std::string CheckBinaryToText(std::span<const std::uint8_t> input);
// ObjectResourceToText and back: the same for a binary form inside its resource header.
std::string CheckResourceForm(std::span<const std::uint8_t> input);
// Reading a TovWinFax that has an owner from its binary, resource or text form: a failed read
// leaves it (and its owner) as it was; what was read is written and read again identically.
std::string CheckComponentRead(std::span<const std::uint8_t> input);

// Every check, by name.
std::span<const TFormCheck> AllChecks();
const TFormCheck* FindCheck(const std::string& name);

}  // namespace formchecks
