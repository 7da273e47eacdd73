// How many times operator new has been called in this process so far (the benchmark program
// replaces the global operator new to count).
#pragma once

#include <cstddef>

namespace bench {

std::size_t AllocationCount();

}  // namespace bench
