#include "Identity.h"

namespace faxbridge_cli {

// The package's resources (description, requires, contains, flags, version block) are not
// built yet; what is known of the package so far.
std::vector<IdentityItem> PackageIdentity() {
  return {
      {"Module name", "faxbridge"},
      {"Version", FAXBRIDGE_VERSION},
      {"Units", "OvWinFax, ShowRecu"},
  };
}

}  // namespace faxbridge_cli
