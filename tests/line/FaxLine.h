// A fax line that ctest starts (scripts/fax-line.sh, the fixture "fax_line"): the sending server
// A and the receiving server B, what each holds, and waits bounded by a count of polls. Found
// through FAXBRIDGE_FAX_LINE_DIR; the tests skip when it is not set.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Files.h"
#include "HylafaxServer.h"
#include "RunProgram.h"

namespace testing_support {

struct FaxLine {
  std::filesystem::path Dir;
  HylafaxServer A, B;

  // The state of a side's modem as its faxgetty reports it ("Running and idle").
  std::string ModemState(const HylafaxServer& side) const {
    std::string modem = ReadFileBytes(side.Spool.parent_path() / "modem");
    std::erase(modem, '\n');
    return ReadFileBytes(side.Spool / "status" / modem);
  }

  // Waits until the side's modem is idle (a call just ended makes it busy for some seconds).
  bool WaitIdle(const HylafaxServer& side, int seconds = 120) const {
    for (int poll = 0; poll < seconds * 5; ++poll) {
      if (ModemState(side).starts_with("Running and idle")) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
  }

  // A's job file once the job is done or failed (in the done queue); empty when it is not within
  // the given time.
  std::map<std::string, std::string> FinishedJob(const std::string& id, int seconds) const {
    for (int poll = 0; poll < seconds * 5; ++poll) {
      if (A.InQueue("doneq", id)) {
        auto file = A.JobFile(id);
        if (file["queue"] == "doneq" && (file["state"] == "7" || file["state"] == "8")) return file;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return {};
  }

  // The faxes in B's receive queue, oldest first.
  std::vector<std::string> Received() const {
    std::vector<std::string> names;
    for (const auto& name : FileNamesIn(B.Spool / "recvq"))
      if (name.starts_with("fax") && name.ends_with(".tif")) names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
  }

  // The faxes B received since it held `before`, once its modem is idle again.
  std::vector<std::string> ReceivedSince(const std::vector<std::string>& before) const {
    WaitIdle(B);
    std::vector<std::string> added;
    for (const auto& name : Received())
      if (std::find(before.begin(), before.end(), name) == before.end()) added.push_back(name);
    return added;
  }

  // A document of A's job imaged as A images it for sending (its ps2fax, letter size, run in its
  // spool) into `out`; whether that worked.
  bool ImageAsSender(const std::filesystem::path& document, int linesPerInch,
                     const std::filesystem::path& out) const {
    const ProgramRun run = RunProgram(
        "/bin/sh",
        {"-c", "cd \"$0\" && exec bin/ps2fax \"$@\"", A.Spool.string(), "-o", out.string(), "-w",
         "1728", "-l", "279", "-r", std::to_string(linesPerInch), "-3", document.string()},
        out.parent_path());
    return run.status == 0;
  }
};

// The line of the fixture called `name` ("line", "down"); nullopt when the tests run without.
inline std::optional<FaxLine> FindFaxLine(const std::string& name) {
  const char* dir = std::getenv("FAXBRIDGE_FAX_LINE_DIR");
  if (dir == nullptr || *dir == '\0') return std::nullopt;
  FaxLine line;
  line.Dir = std::filesystem::path(dir) / name;
  for (auto [side, server] : {std::pair{"a", &line.A}, std::pair{"b", &line.B}}) {
    const std::string port = ReadFileBytes(line.Dir / side / "port");
    if (port.empty()) return std::nullopt;
    server->Address.Host = "127.0.0.1";
    server->Address.Port = static_cast<std::uint16_t>(std::stoi(port));
    server->Spool = line.Dir / side / "spool";
  }
  return line;
}

// The receiver's transfer log: for each fax received whole or in part, its RECV line's fields
// split at tabs ([4] the file, [8] the sender's identity, [10] the pages, [16] the caller's ids,
// the dialled digits last).
inline std::vector<std::vector<std::string>> ReceivedEntries(const FaxLine& line) {
  std::vector<std::vector<std::string>> entries;
  const std::string log = ReadFileBytes(line.B.Spool / "log" / "xferfaxlog");
  for (std::size_t at = 0; at < log.size();) {
    const std::size_t end = std::min(log.find('\n', at), log.size());
    const std::string entry = log.substr(at, end - at);
    at = end + 1;
    std::vector<std::string> fields;
    for (std::size_t from = 0; from <= entry.size();) {
      const std::size_t tab = std::min(entry.find('\t', from), entry.size());
      fields.push_back(entry.substr(from, tab - from));
      from = tab + 1;
    }
    if (fields.size() > 1 && fields[1] == "RECV") entries.push_back(std::move(fields));
  }
  return entries;
}

}  // namespace testing_support
