// The shared test data that lies outside the project (the cache path FAXBRIDGE_FIXTURES_DIR,
// beside the clone by default), read at test time. It may be absent: the tests that read it skip.
#pragma once

#include <filesystem>

namespace testing_support {

// The folder as this test program sees it.
inline std::filesystem::path FixturesDir() { return std::filesystem::path(FAXBRIDGE_FIXTURES_DIR); }

}  // namespace testing_support
