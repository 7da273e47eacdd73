// The in-process winfaxsim on a broker of the test's own, with its transcript and outbox.
#pragma once

#include <filesystem>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <vcl/DdeMan.h>
#include <vcl/headless/DdeBroker.h>
#include <winfax/Json.h>
#include <winfaxsim/InProcessWinFax.h>

#include "Files.h"

namespace testing_support {

class SimulatedWinFax {
 public:
  SimulatedWinFax() {
    std::random_device random;
    outbox_ = std::filesystem::temp_directory_path() /
              ("faxbridge-outbox-" + std::to_string(random()) + std::to_string(random()));
    vcl::SetDdeTransport(&broker_.Transport());
  }
  ~SimulatedWinFax() {
    server_.reset();
    vcl::SetDdeTransport(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(outbox_, ignored);
  }

  void Start(winfaxsim::Faults faults = {}) {
    server_ = std::make_unique<winfaxsim::InProcessWinFax>(transcript_, outbox_, faults, broker_);
  }
  void Stop() { server_.reset(); }
  // The running stand-in's protocol core (after Start).
  winfax::Service& Core() { return server_->Core(); }
  vcl::TDdeBroker& Broker() { return broker_; }

  std::vector<std::string> Transcript() const {
    std::vector<std::string> lines;
    std::istringstream in(transcript_.str());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // The transcript's last job line; empty when there is none.
  std::string LastJobLine() const {
    const std::vector<std::string> lines = Transcript();
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
      if (it->find("\"event\":\"job\"") != std::string::npos) return *it;
    return {};
  }
  const std::filesystem::path& OutboxFolder() const { return outbox_; }
  std::vector<std::string> OutboxFiles() const { return FileNamesIn(outbox_); }
  std::string ReadOutbox(const std::string& name) const { return ReadFileBytes(outbox_ / name); }

 private:
  vcl::TDdeBroker broker_;
  std::ostringstream transcript_;
  std::filesystem::path outbox_;
  std::unique_ptr<winfaxsim::InProcessWinFax> server_;
};

// Pokes the least job that is handed over on the installed transport; its TRANSMIT conversation
// ends by its destructor while CONTROL is open.
inline void SendLeastJob() {
  vcl::TDdeClientConv control(nullptr);
  vcl::TDdeClientConv transmit(nullptr);
  transmit.SetLink("FAXMNG32", "TRANSMIT");
  control.SetLink("FAXMNG32", "CONTROL");
  for (const char* text :
       {"recipient(\"1\",,,,,,,,\"Fax\")", "resolution(\"LOW\")", "showsendscreen(\"0\")"})
    transmit.PokeData("sendfax", text);
}

// Expected transcript lines.
namespace transcript {
using winfax::json::Quote;
inline std::string Head(int conv, const char* event) {
  return "{\"conv\":" + std::to_string(conv) + ",\"event\":\"" + event + "\"";
}
inline std::string Accepted(bool accepted) {
  return std::string(",\"accepted\":") + (accepted ? "true}" : "false}");
}
inline std::string Connect(int conv, const char* topic, bool accepted = true) {
  return Head(conv, "connect") + ",\"service\":\"FAXMNG32\",\"topic\":" + Quote(topic) +
         Accepted(accepted);
}
inline std::string Poke(int conv, const std::string& text, bool accepted = true) {
  return Head(conv, "poke") + ",\"item\":\"sendfax\",\"text\":" + Quote(text) + Accepted(accepted);
}
inline std::string Execute(int conv, const std::string& command, bool accepted = true) {
  return Head(conv, "execute") + ",\"command\":" + Quote(command) + Accepted(accepted);
}
// A poke or execute line of data refused as it arrived, with the fault recorded.
inline std::string WithFault(std::string line, const std::string& fault) {
  line.pop_back();
  return line + ",\"fault\":" + Quote(fault) + "}";
}
inline std::string Disconnect(int conv) { return Head(conv, "disconnect") + "}"; }
inline std::string HandedOver(int conv, const std::string& file) {
  return Head(conv, "job") + ",\"outcome\":\"handed-over\",\"file\":" + Quote(file) + "}";
}
inline std::string Discarded(int conv, const std::string& reason) {
  return Head(conv, "job") + ",\"outcome\":\"discarded\",\"reason\":" + Quote(reason) + "}";
}
// The start of a job line that failed, up to its reason's opening quote.
inline std::string FailedHead(int conv) {
  return Head(conv, "job") + ",\"outcome\":\"failed\",\"reason\":\"";
}
}  // namespace transcript

}  // namespace testing_support
