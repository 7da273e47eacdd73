// Who answers the command's DDE conversations: the embedded winfaxsim or the platform's DDE.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <streambuf>
#include <string>

#include <hylafax/Document.h>
#include <winfax/Service.h>
#include "CheckedOutput.h"

namespace winfaxsim {
class InProcessWinFax;
}

namespace faxbridge_cli {

struct PeerOptions {
  std::optional<bool> embedded;   // unset: the platform's default
  std::string transcript;         // JSON Lines to this file; empty: readable on standard output
  std::string outbox;             // empty: a folder in the temporary directory
  winfax::JobHandler jobHandler;  // set: the embedded winfaxsim hands its jobs to it
  // Set: a text attachment is checked against the page before anything is sent.
  std::optional<hylafax::TextOptions> attachmentText;
};

// Whether the embedded winfaxsim is the default: where the platform has no real DDE.
bool EmbeddedByDefault();

// The transcript's JSON lines as readable lines on standard output, as they come; standard
// output is flushed when the transcript is. A line clears the progress line first.
class ReadableTranscript final : public std::streambuf {
 public:
  explicit ReadableTranscript(std::filesystem::path outbox) : outbox_(std::move(outbox)) {}
  // Why writing to standard output failed; empty when it did not.
  std::string Fault() { return out_.Fault(); }

 protected:
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  std::filesystem::path outbox_;
  std::string line_;
  CheckedOutput out_{stdout, false};
};

// Installs the chosen peer for the life of the object.
class Peer {
 public:
  explicit Peer(const PeerOptions& options);
  ~Peer();
  // Ends the embedded winfaxsim once the job's conversations are over and checks what it was
  // asked to write: false, with a line on standard error for each, when the transcript could not
  // be written or a job was not stored in the outbox.
  bool Finish();
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

 private:
  std::unique_ptr<ReadableTranscript> readable_;
  std::unique_ptr<std::ostream> readableStream_;
  std::unique_ptr<CheckedOutput> file_;
  std::unique_ptr<std::ostream> fileStream_;
  std::string transcriptPath_;
  std::filesystem::path outbox_;
  std::unique_ptr<winfaxsim::InProcessWinFax> winfax_;
};

}  // namespace faxbridge_cli
