/*
 * Turns the job's properties into the command strings poked after the recipient records, and
 * checks that their values can stand between double quotes. PrepareFax pokes the commands only
 * after JobValueFault has returned nothing. PokeCount counts the same list, so a command added
 * here is counted too.
 */
#include "JobCommands.h"

#include "QuotedValue.h"

namespace faxbridge {

AnsiString CommandWithValue(const char* name, const AnsiString& value) {
  AnsiString command = name;
  command += '(';
  AppendQuoted(command, value);
  command += ')';
  return command;
}

AnsiString CoverText(const vcl::TStrings& lines) { return lines.Text(); }

// With no attachment and no cover page the list still holds resolution and showsendscreen; with
// both and some cover text it holds five commands.
std::vector<AnsiString> JobSettingCommands(const TovWinFax& fax) {
  std::vector<AnsiString> commands;
  if (!fax.Attachment().empty()) commands.push_back(CommandWithValue("attach", fax.Attachment()));
  commands.push_back(CommandWithValue("resolution", fax.HighResolution() ? "HIGH" : "LOW"));
  if (!fax.CoverPage().empty()) {
    commands.push_back(CommandWithValue("setcoverpage", fax.CoverPage()));
    if (fax.CoverPageText()->Count() > 0)
      commands.push_back(CommandWithValue("fillcoverpage", CoverText(*fax.CoverPageText())));
  }
  commands.push_back(CommandWithValue("showsendscreen", fax.ShowSendScreen() ? "1" : "0"));
  return commands;
}

std::optional<AnsiString> JobValueFault(const TovWinFax& fax) {
  if (!fax.Attachment().empty())
    if (auto fault = QuotedValueFault("Attachment", fax.Attachment())) return fault;
  // Without a cover page no fillcoverpage is built, so the text lines need no check.
  if (fax.CoverPage().empty()) return std::nullopt;
  if (auto fault = QuotedValueFault("CoverPage", fax.CoverPage())) return fault;
  const vcl::TStrings& lines = *fax.CoverPageText();
  for (int i = 0; i < lines.Count(); ++i)
    if (auto fault = QuotedValueFault("Line " + vcl::IntToStr(i + 1) + " of CoverPageText",
                                      lines.Strings(i)))
      return fault;
  return std::nullopt;
}

}  // namespace faxbridge
