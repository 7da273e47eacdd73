// The package's identity as this build carries it, item by item.
#pragma once

#include <string>
#include <vector>

namespace faxbridge_cli {

struct IdentityItem {
  std::string name;
  std::string value;
};

std::vector<IdentityItem> PackageIdentity();

}  // namespace faxbridge_cli
