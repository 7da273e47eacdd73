// The POSIX back end has no resources of its own: forms are compiled-in tables.
#include <vcl/backend/Platform.h>

namespace vcl::platform {

std::optional<std::span<const std::uint8_t>> FindRcData(const AnsiString&) { return std::nullopt; }

}  // namespace vcl::platform
