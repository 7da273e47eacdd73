// The private HylaFAX servers that ctest starts for the tests (fixture "hylafax"), and what
// they keep: their job files, documents and HylaFAX's own faxstat. Found through
// FAXBRIDGE_HYLAFAX_DIR; the tests skip when it is not set.
#pragma once

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <hylafax/Client.h>

#include "Files.h"
#include "RunProgram.h"

namespace testing_support {

struct HylafaxServer {
  hylafax::ServerAddress Address;
  std::filesystem::path Spool;
  std::string User, Password, AdminPassword;  // the password server's only

  // A job file of the send or done queue as key:value lines; empty when there is none. The
  // scheduler writes a job's file anew now and then, and a loaded machine may keep it missing
  // for seconds: it is waited for, up to `within`.
  std::map<std::string, std::string> JobFile(
      const std::string& jobId, std::chrono::milliseconds within = std::chrono::seconds(20)) const {
    const auto until = std::chrono::steady_clock::now() + within;
    while (true) {
      auto fields = JobFileNow(jobId);
      if (!fields.empty() || std::chrono::steady_clock::now() >= until) return fields;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  std::map<std::string, std::string> JobFileNow(const std::string& jobId) const {
    std::map<std::string, std::string> fields;
    for (const char* queue : {"sendq", "doneq"}) {
      const auto path = Spool / queue / ("q" + jobId);
      if (!std::filesystem::exists(path)) continue;
      for (const auto& line : ReadFileLines(path)) {
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        const std::string key = line.substr(0, colon);
        // The documents are several lines of one key: kept one after the other.
        auto& value = fields[key];
        if (!value.empty()) value += '\n';
        value += line.substr(colon + 1);
      }
      fields["queue"] = queue;
      break;
    }
    return fields;
  }

  // The job file once the scheduler has written its documents in (it rewrites a job's file now
  // and then); empty when the job is gone (the server dropped it), which JobFile waited for once.
  std::map<std::string, std::string> ScheduledJobFile(const std::string& jobId) const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::map<std::string, std::string> file;
    do {
      file = JobFile(jobId);
      if (file.empty() || (file.count("number") && file.count("postscript"))) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < until);
    return file;
  }

  bool InQueue(const char* queue, const std::string& jobId) const {
    return std::filesystem::exists(Spool / queue / ("q" + jobId));
  }

  // The documents of the document queue, by name (not the server's counter of them, seqf).
  std::vector<std::string> Documents() const {
    std::vector<std::string> names = FileNamesIn(Spool / "docq");
    std::erase(names, "seqf");
    return names;
  }

  // faxstat's listing (-s the send queue, -d the done queue, -r the receive queue); empty where
  // HylaFAX's own programs cannot run (a Windows test).
  std::optional<std::string> Faxstat(const std::string& flag,
                                     const std::filesystem::path& folder) const {
#ifdef _WIN32
    (void)flag;
    (void)folder;
    return std::nullopt;
#else
    const auto run = RunProgram("/usr/bin/faxstat",
                                {"-h", "localhost:" + std::to_string(Address.Port), flag}, folder);
    if (run.status != 0) return "faxstat failed: " + run.err;
    return run.out;
#endif
  }
};

// The job ids of the command's "NUMBER: job ID" lines, by number (Windows' line ends too).
inline std::map<std::string, std::string> JobsPrinted(std::string out) {
  std::erase(out, '\r');
  std::map<std::string, std::string> jobs;
  std::size_t pos = 0;
  while (pos < out.size()) {
    const std::size_t end = out.find('\n', pos);
    const std::string line = out.substr(pos, end == std::string::npos ? end : end - pos);
    const std::size_t at = line.find(": job ");
    if (at != std::string::npos && line.find(' ') == at + 1)
      jobs[line.substr(0, at)] = line.substr(at + 6);
    if (end == std::string::npos) break;
    pos = end + 1;
  }
  return jobs;
}

// A field of the server's job file as a test expects it for two recipients.
struct ExpectedJobField {
  const char* key;
  std::string first, second;
};

// The job files of the worked example's two recipients, in the fields of the mapping that do not
// depend on the day (the time to send does).
inline std::vector<ExpectedJobField> WorkedExampleJobFields() {
  return {
      {"number", "555-01-23", "555-04-56"}, {"receiver", "Sales Desk", ""},
      {"company", "Example Trading", ""},   {"regarding", "Quarterly figures", "Quarterly figures"},
      {"jobtag", "DEPT-7", "DEPT-7"},       {"resolution", "196", "196"},
      {"owner", "tester", "tester"},
  };
}

// The server that lets anyone on this machine in (password false), or the one that asks a
// password (true); nullopt when the tests run without them.
inline std::optional<HylafaxServer> FindHylafaxServer(bool password) {
  const char* dir = std::getenv("FAXBRIDGE_HYLAFAX_DIR");
  if (dir == nullptr || *dir == '\0') return std::nullopt;
  const std::filesystem::path base = std::filesystem::path(dir) / (password ? "password" : "open");
  const std::string port = ReadFileBytes(base / "port");
  if (port.empty()) return std::nullopt;
  HylafaxServer server;
  server.Address.Host = "127.0.0.1";
  server.Address.Port = static_cast<std::uint16_t>(std::stoi(port));
  server.Spool = base / "spool";
  if (password) {
    server.User = ReadFileBytes(base / "user");
    server.Password = ReadFileBytes(base / "password");
    server.AdminPassword = ReadFileBytes(base / "admin");
  }
  return server;
}

}  // namespace testing_support
