/*
 * Turns the text of one command into its typed form, or into nothing when the text departs from
 * the expected form in any character. ParseCommand tries the command names in turn; the commands
 * with a single value share QuotedArgument, while recipient records have a field parser of their
 * own.
 */
#include <winfax/Command.h>

#include <utility>

namespace winfax {

namespace {

// name("value") with a value holding no double quote; the value, or nothing.
std::optional<std::string> QuotedArgument(const std::string& text, const std::string& name) {
  const std::string head = name + "(\"";
  // The two extra characters are the closing quote and parenthesis. Without them, attach(") would
  // match with one quote serving as both, and the length below would wrap around. For attach("a")
  // it is 11 - 8 - 2 = 1.
  if (text.size() < head.size() + 2 || text.compare(0, head.size(), head) != 0) return {};
  if (text.compare(text.size() - 2, 2, "\")") != 0) return {};
  std::string value = text.substr(head.size(), text.size() - head.size() - 2);
  if (value.find('"') != std::string::npos) return {};
  return value;
}

std::optional<RecipientCommand> ParseRecipient(const std::string& text) {
  const std::string head = "recipient(";
  if (text.compare(0, head.size(), head) != 0) return {};
  RecipientCommand command;
  size_t pos = head.size();
  for (size_t field = 0; field < kRecipientFieldCount; ++field) {
    // An unquoted field must be empty and stays unset, whereas "" sets an empty string. With "12"
    // at position 10, the closing quote is at 13 and pos moves to 14, the separator.
    if (pos < text.size() && text[pos] == '"') {
      const size_t close = text.find('"', pos + 1);
      if (close == std::string::npos) return {};
      command.fields[field] = text.substr(pos + 1, close - pos - 1);
      pos = close + 1;
    }
    const char separator = field + 1 < kRecipientFieldCount ? ',' : ')';
    if (pos >= text.size() || text[pos] != separator) return {};
    ++pos;
  }
  if (pos != text.size()) return {};
  const std::optional<std::string>& mode = command[RecipientField::Mode];
  // An unset mode differs from both strings, so it is refused too.
  if (mode != "Fax" && mode != "BFT") return {};
  return command;
}

}  // namespace

std::optional<Command> ParseCommand(const std::string& text) {
  if (text == "SendFaxUI") return SendFaxUICommand{};
  if (auto r = ParseRecipient(text)) return std::move(*r);
  if (auto v = QuotedArgument(text, "attach")) return AttachCommand{std::move(*v)};
  if (auto v = QuotedArgument(text, "setcoverpage")) return SetCoverPageCommand{std::move(*v)};
  if (auto v = QuotedArgument(text, "fillcoverpage")) return FillCoverPageCommand{std::move(*v)};
  if (auto v = QuotedArgument(text, "resolution")) {
    if (*v == "HIGH" || *v == "LOW") return ResolutionCommand{*v == "HIGH"};
    return {};
  }
  if (auto v = QuotedArgument(text, "showsendscreen")) {
    if (*v == "0" || *v == "1") return ShowSendScreenCommand{*v == "1"};
    return {};
  }
  return {};
}

}  // namespace winfax
