// How the protocol core and its transcript name a conversation.
#pragma once

#include <cstdint>

namespace winfax {

// A conversation, as the protocol core and its transcript number it.
using ConvId = std::uint32_t;

}  // namespace winfax
