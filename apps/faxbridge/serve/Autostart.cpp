#include "Autostart.h"

#include <algorithm>

namespace faxbridge_cli {

std::vector<std::wstring> AutostartArguments(
    const std::vector<std::wstring>& arguments, const std::vector<std::wstring>& pathOptions,
    const std::function<std::wstring(const std::wstring&)>& absolute) {
  const auto isPathOption = [&](const std::wstring& word) {
    return std::find(pathOptions.begin(), pathOptions.end(), word) != pathOptions.end();
  };
  std::vector<std::wstring> kept;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::wstring& word = arguments[i];
    if (word == L"--install-autostart" || word.starts_with(L"--install-autostart=")) continue;
    if (isPathOption(word) && i + 1 < arguments.size()) {
      kept.push_back(word);
      kept.push_back(absolute(arguments[++i]));
      continue;
    }
    const auto equals = word.find(L'=');
    if (word.starts_with(L"--") && equals != std::wstring::npos &&
        isPathOption(word.substr(0, equals))) {
      kept.push_back(word.substr(0, equals + 1) + absolute(word.substr(equals + 1)));
      continue;
    }
    kept.push_back(word);
  }
  return kept;
}

namespace {

void AppendQuoted(std::wstring& line, const std::wstring& word) {
  if (!word.empty() && word.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += word;
    return;
  }
  line += L'"';
  std::size_t backslashes = 0;
  for (const wchar_t c : word) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are literal unless a quote follows: then each is doubled and the quote escaped.
    line.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  line.append(2 * backslashes, L'\\');  // before the closing quote
  line += L'"';
}

}  // namespace

std::wstring QuotedCommandLine(const std::wstring& program,
                               const std::vector<std::wstring>& arguments) {
  std::wstring line = L"\"" + program + L"\"";
  for (const std::wstring& word : arguments) {
    line += L' ';
    AppendQuoted(line, word);
  }
  return line;
}

}  // namespace faxbridge_cli
