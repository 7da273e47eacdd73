#include "SecretFileAccess.h"

#include <sys/stat.h>

#include <cstdio>

namespace faxbridge_cli {

void WarnWhereOthersMayRead(const std::string& option, const std::string& file) {
  struct stat status {};
  if (::stat(file.c_str(), &status) == 0 && (status.st_mode & (S_IRWXG | S_IRWXO)) != 0)
    std::fprintf(stderr,
                 "faxbridge: warning: %s: others may read %s (permissions %04o); make it the "
                 "owner's alone (chmod 600)\n",
                 option.c_str(), file.c_str(), static_cast<unsigned>(status.st_mode & 07777));
}

}  // namespace faxbridge_cli
