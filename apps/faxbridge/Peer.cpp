/*
 * Chooses who answers the DDE calls and, for the embedded winfaxsim, where its transcript goes.
 * The constructor builds a chain from the end: the sink, a stream on it, winfaxsim writing to that
 * stream, and last the transport that leads calls there. Without a transcript file the JSON lines
 * pass through ReadableTranscript, which gathers characters up to a line break and has Readable
 * reword them. Finish takes the chain down in the opposite order and reports what was not written;
 * the destructor does the same without a report.
 */
#include "Peer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include <vcl/DdeMan.h>
#include <vcl/SysUtils.h>
#include <vcl/headless/DdeBroker.h>
#include <winfaxsim/InProcessWinFax.h>
#include <nlohmann/json.hpp>

#include "CodePage1252.h"
#include "PokeProgress.h"
#include "UsageError.h"

namespace faxbridge_cli {
namespace {

// A transcript text holds each byte as the code point of the same number: back to the bytes,
// then shown as code page 1252.
std::string Shown(const nlohmann::json& value) {
  if (!value.is_string()) return value.dump();
  const std::string utf8 = value.get<std::string>();
  std::string bytes;
  for (std::size_t i = 0; i < utf8.size();) {
    // Where no character can be decoded, the byte is taken as it is and i is moved by hand, so the
    // loop still advances.
    const std::optional<char32_t> c = vcl::UTF8Decode(utf8, i);
    bytes += static_cast<char>(c ? *c : utf8[i++]);
  }
  // Control characters as escapes, so that each event stays on its line.
  std::string shown;
  // Looks at the UTF-8 bytes one at a time. Those of a multi-byte character are 0x80 or more and
  // pass unchanged, thanks to the unsigned comparison.
  for (const char c : Cp1252ToUtf8(bytes)) {
    if (c == '\r')
      shown += "\\r";
    else if (c == '\n')
      shown += "\\n";
    else if (c == '\t')
      shown += "\\t";
    else if (static_cast<unsigned char>(c) < 0x20) {
      // Room for a backslash, x, two digits and the closing zero; 0x1B becomes \x1B.
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned>(c));
      shown += escape;
    } else {
      shown += c;
    }
  }
  return shown;
}

std::string Readable(const std::string& line, const std::filesystem::path& outbox) {
  // Parsing without exceptions: a line that is not a JSON object is shown as it came.
  const nlohmann::json e = nlohmann::json::parse(line, nullptr, false);
  if (e.is_discarded() || !e.is_object()) return line;
  const std::string event = e.value("event", "");
  // A connect event with conv 1, service FAXMNG32 and topic CONTROL becomes "[1] connect FAXMNG32
  // CONTROL".
  std::string out = "[" + std::to_string(e.value("conv", 0)) + "] " + event;
  // A field that is absent counts as empty text, so an incomplete event still gives a line.
  const auto field = [&e](const char* key) { return e.contains(key) ? Shown(e[key]) : ""; };
  if (event == "connect") {
    out += " " + field("service") + " " + field("topic");
  } else if (event == "poke") {
    out += " " + field("item") + " " + field("text");
  } else if (event == "execute") {
    out += " " + field("command");
  } else if (event == "job") {
    const std::string outcome = field("outcome");
    out += " " + (outcome == "handed-over" ? std::string("handed over") : outcome);
    if (e.contains("file")) out += ": " + (outbox / field("file")).string();
    if (e.contains("to")) out += ": " + field("to");
    if (e.contains("reason")) out += ": " + field("reason");
  }
  // Added to any kind of event that carries the field, as is the fault below.
  if (e.contains("accepted")) out += e.value("accepted", false) ? " (accepted)" : " (refused)";
  if (e.contains("fault")) out += " (" + field("fault") + ")";
  return out;
}

std::filesystem::path OutboxFolder(const PeerOptions& options) {
  if (!options.outbox.empty()) return options.outbox;
  return std::filesystem::temp_directory_path() / "faxbridge-outbox";
}

}  // namespace

bool EmbeddedByDefault() {
#ifdef _WIN32
  return false;
#else
  return true;
#endif
}

ReadableTranscript::int_type ReadableTranscript::overflow(int_type c) {
  // End of file is no character to store; the return value has to differ from it, or the stream
  // would take the call for a failure.
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  // The class sets up no buffer, so the stream hands over each character here.
  if (traits_type::to_char_type(c) != '\n') {
    line_ += traits_type::to_char_type(c);
    return c;
  }
  PokeProgress::ClearLine();
  // A failed write is not reported at this point; Finish asks Fault for it at the end.
  out_.Write(Readable(line_, outbox_) + '\n');
  line_.clear();
  // Out before the progress line is drawn again on standard error.
  if (PokeProgress::Shown()) out_.pubsync();
  return c;
}

// Passes on finished lines only; a line still being gathered stays in line_.
int ReadableTranscript::sync() { return out_.pubsync(); }

Peer::Peer(const PeerOptions& options) {
  if (!options.embedded.value_or(EmbeddedByDefault())) {
    if (!options.transcript.empty() || !options.outbox.empty())
      throw UsageError("--transcript and --outbox are for the embedded winfaxsim (--embedded)");
    // winfax_ stays null on this path, by which Finish knows that there is nothing to check.
    vcl::SetDdeTransport(nullptr);
    return;
  }
  outbox_ = OutboxFolder(options);
  std::ostream* transcript = nullptr;
  if (options.transcript.empty()) {
    readable_ = std::make_unique<ReadableTranscript>(outbox_);
    readableStream_ = std::make_unique<std::ostream>(readable_.get());
    transcript = readableStream_.get();
  } else {
    transcriptPath_ = options.transcript;
    // Binary mode keeps line breaks as written on Windows; an existing file is emptied.
    std::FILE* file = std::fopen(options.transcript.c_str(), "wb");
    if (file == nullptr)
      throw UsageError("--transcript: cannot write " + options.transcript + ": " +
                       std::strerror(errno));
    file_ = std::make_unique<CheckedOutput>(file, true);
    fileStream_ = std::make_unique<std::ostream>(file_.get());
    transcript = fileStream_.get();
  }
  // Writes to the stream by reference, so it has to end before the stream does. It is the last
  // member declared and is therefore destroyed first.
  winfax_ = std::make_unique<winfaxsim::InProcessWinFax>(*transcript, outbox_);
  // Set before the transport is installed, so that no conversation can bring a job before the
  // handler is there.
  if (options.jobHandler) winfax_->Core().SetJobHandler(options.jobHandler);
  vcl::SetDdeTransport(&vcl::DdeBroker().Transport());
}

bool Peer::Finish() {
  if (!winfax_) return true;
  vcl::SetDdeTransport(nullptr);
  // Read before the reset below, which destroys the object that holds the count.
  const unsigned failed = winfax_->Core().JobsFailed();
  winfax_.reset();  // the transcript's last lines are written now
  bool ok = true;
  if (failed > 0) {
    std::fprintf(stderr, "faxbridge: the job was not stored in the outbox %s\n",
                 outbox_.string().c_str());
    ok = false;
  }
  // Asked only after winfax_ has gone, so that a failure on its last lines is seen too.
  const std::string fault = file_ ? file_->Close() : readable_->Fault();
  if (!fault.empty()) {
    std::fprintf(stderr, "faxbridge: cannot write the transcript to %s: %s\n",
                 file_ ? transcriptPath_.c_str() : "standard output", fault.c_str());
    ok = false;
  }
  return ok;
}

// Covers the ways out that skip Finish, such as an early return or an exception. The transport
// goes first, so that no call is led to an object already destroyed; after Finish nothing is left
// to end.
Peer::~Peer() {
  vcl::SetDdeTransport(nullptr);
  winfax_.reset();
}

}  // namespace faxbridge_cli
