// A send job as one TRANSMIT conversation assembles it.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <winfax/Command.h>

namespace winfax {

// The job a TRANSMIT conversation builds, as its accepted pokes set it.
struct FaxJob {
  std::vector<std::string> commands;  // the texts of the accepted pokes, in the order received
  // What the commands set: the recipients, and each setting, nothing where no command set it.
  std::vector<RecipientCommand> recipients;
  std::optional<std::string> attachment;
  std::optional<bool> highResolution;
  std::optional<std::string> coverPage;
  std::vector<std::string> coverText;  // the lines of fillcoverpage, without their CR LF
  std::optional<bool> showSendScreen;
  bool coverPageOnly = false;

  // Keeps the text of an accepted poke and applies the command it holds, taking its values over.
  void Apply(const std::string& text, Command command);
  // One JSON object: the commands in the order received, recipients with their nine fields,
  // attachment, resolution, cover page, cover text lines, send-screen flag, cover-page-only.
  // Absent settings are null; an empty recipient field is "".
  std::string ToJson() const;
  // The same JSON handed to `put` in pieces, in order, each about kJsonPiece bytes: a large job
  // is written out without being held whole.
  void WriteJson(const std::function<void(std::string_view)>& put) const;
  // The size of the pieces WriteJson hands over.
  static constexpr size_t kJsonPiece = 64 * 1024;

 private:
  // What ToJson returns at most, give or take a few bytes, to size it once.
  size_t JsonSize() const;
  void AppendJson(std::string& out, const std::function<void(std::string_view)>& put) const;
};

}  // namespace winfax
