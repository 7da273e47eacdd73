/*
 * Sends a fax job to a HylaFAX server through the embedded peer instead of WinFax.
 * AddHylafaxOptions binds the command-line options to a HylafaxOptions, from which HylafaxAddress
 * and HylafaxLogin later build what the outlet needs. SendToHylafax installs the outlet's handler
 * in the peer options, calls the caller's run function, then turns the outcomes gathered by the
 * outlet into output and an exit status. Bad input surfaces as UsageError.
 */
#include "HylafaxSend.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>

#include <delivery/ServerOutlet.h>

#include "Commands.h"
#include "UsageError.h"

#ifndef _WIN32
#include <pwd.h>
#include <unistd.h>
#endif

namespace faxbridge_cli {
namespace {

constexpr const char* kPasswordVariable = "FAXBRIDGE_HYLAFAX_PASSWORD";

std::string LoginName() {
#ifdef _WIN32
  if (const char* name = std::getenv("USERNAME"); name && *name) return name;
#else
  // The effective user's account entry wins; LOGNAME counts only when there is no such entry.
  if (const passwd* entry = getpwuid(geteuid()); entry && entry->pw_name) return entry->pw_name;
  if (const char* name = std::getenv("LOGNAME"); name && *name) return name;
#endif
  throw UsageError("--hylafax: the login name is unknown; give --user NAME");
}

// The password's first line, without its line end; never shown.
std::optional<std::string> Password(const HylafaxOptions& options) {
  // A named file wins over the environment variable. An empty first line, like a variable set to
  // nothing, gives an empty password, which is not the same as nullopt.
  if (!options.passwordFile.empty()) return ReadSecretFile("--password-file", options.passwordFile);
  if (const char* password = std::getenv(kPasswordVariable)) return std::string(password);
  return std::nullopt;
}

}  // namespace

std::string ReadSecretFile(const std::string& option, const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw UsageError(option + ": cannot read " + file);
  std::string line;
  std::getline(in, line);
  // Only bad() is tested: an empty file also makes getline fail, yet it counts as an empty secret.
  if (in.bad()) throw UsageError(option + ": cannot read " + file);
  // The file is read in binary, so "abc\r\n" arrives here as "abc\r" and leaves as "abc".
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

hylafax::ServerAddress HylafaxAddress(const HylafaxOptions& options) {
  try {
    return hylafax::ServerAddress::Parse(options.server);
  } catch (const std::invalid_argument& e) {
    throw UsageError(std::string("--hylafax: ") + e.what());
  }
}

hylafax::Login HylafaxLogin(const HylafaxOptions& options) {
  return {options.user.empty() ? LoginName() : options.user, Password(options)};
}

// CLI11 keeps references to the fields of options, so options must outlive the parsing of command.
void AddHylafaxOptions(CLI::App& command, HylafaxOptions& options, const std::string& serverHelp) {
  CLI::App& send = command;
  auto* server =
      send.add_option("--hylafax", options.server,
                      !serverHelp.empty()
                          ? serverHelp
                          : "Hand the job to the HylaFAX server on HOST (port 4559 unless "
                            "given) instead of WinFax, through the embedded winfaxsim")
          ->type_name("HOST[:PORT]");
  send.add_option("--user", options.user,
                  "The user name on the HylaFAX server (default: the "
                  "login name)")
      ->type_name("NAME")
      ->needs(server);
  send.add_option("--password-file", options.passwordFile,
                  std::string("Read the HylaFAX password from the first line of FILE (else from "
                              "the environment variable ") +
                      kPasswordVariable + ", where the server asks for one)")
      ->type_name("FILE")
      ->needs(server);
}

int SendToHylafax(const HylafaxOptions& options, PeerOptions peer,
                  const std::function<int(const PeerOptions&)>& run) {
  if (peer.embedded == false)
    throw UsageError("--hylafax: the job is queued through the embedded winfaxsim, not --dde");
  // Address and login are settled before run, so a mistake in either stops the command before a
  // job is queued.
  const hylafax::ServerAddress address = HylafaxAddress(options);
  const hylafax::Login login = HylafaxLogin(options);
  delivery::ServerOutlet outlet(address, login);
  peer.embedded = true;
  peer.jobHandler = outlet.Handler();

  const int status = run(peer);
  // A run that reports success without a single outcome handed nothing to the server, so it counts
  // as a failed step; another status is kept.
  if (outlet.Outcomes().empty()) return status == kExitDone ? kExitStepFailed : status;
  int result = status;
  for (const auto& outcome : outlet.Outcomes()) {
    if (!outcome.Error.empty()) {
      std::fprintf(stderr, "faxbridge: %s\n", outcome.Error.c_str());
      // One failed outcome decides the exit status, but the loop goes on so that the jobs of the
      // others are still shown.
      result = kExitStepFailed;
      continue;
    }
    for (const auto& job : outcome.Jobs) {
      if (!job.PassedTimeNote.empty())
        std::fprintf(stderr, "faxbridge: %s\n", job.PassedTimeNote.c_str());
      if (!job.Note.empty()) std::fprintf(stderr, "faxbridge: %s\n", job.Note.c_str());
      std::cout << job.FaxNumber << ": job " << job.JobId << '\n';
    }
  }
  // Flushed before the test, since a full disk or closed pipe may show only when the buffer is
  // written.
  std::cout.flush();
  if (!std::cout) {
    std::fprintf(stderr, "faxbridge: cannot write to standard output\n");
    return kExitStepFailed;
  }
  return result;
}

}  // namespace faxbridge_cli
