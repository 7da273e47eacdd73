// A send job as one TRANSMIT conversation assembles it.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include <winfaxsim/Command.h>

namespace winfaxsim {

struct FaxJob {
  std::vector<RecipientCommand> recipients;
  std::optional<std::string> attachment;
  std::optional<bool> highResolution;
  std::optional<std::string> coverPage;
  std::vector<std::string> coverText;  // the lines of fillcoverpage, without their CR LF
  std::optional<bool> showSendScreen;
  bool coverPageOnly = false;

  void Apply(const Command& command);
  // One JSON object: recipients with their nine fields, attachment, resolution, cover page,
  // cover text lines, send-screen flag, cover-page-only. Absent settings are null.
  std::string ToJson() const;
};

}  // namespace winfaxsim
