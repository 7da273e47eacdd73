#include "SecretFileAccess.h"

namespace faxbridge_cli {

void WarnWhereOthersMayRead(const std::string&, const std::string&) {}

}  // namespace faxbridge_cli
