/*
 * Builds client options that, when verbose, print each protocol line to standard error with the
 * program's prefix.
 */
#include "ProtocolTrace.h"

#include <cstdio>

namespace faxbridge_cli {

hylafax::ClientOptions TracedClientOptions(bool verbose) {
  hylafax::ClientOptions options;
  if (verbose)
    options.Trace = [](const std::string& line) {
      std::fprintf(stderr, "faxbridge: %s\n", line.c_str());
    };
  return options;
}

}  // namespace faxbridge_cli
