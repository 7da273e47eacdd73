/*
 * Streams a string list as a property called Strings that holds the lines in order; reading
 * replaces the contents inside one update bracket, so a read that throws leaves the old lines, and
 * an empty list passes false as its last argument.
 */
#include <vcl/Classes.h>
#include <vcl/UpdateBracket.h>

namespace vcl {

void TStrings::DefineProperties(TFiler& filer) {
  filer.DefineProperty(
      "Strings",
      [this](TReader& reader) {
        // Every line is read before the list changes.
        std::vector<AnsiString> lines;
        reader.ReadListBegin();
        while (!reader.EndOfList()) lines.push_back(reader.ReadString());
        reader.ReadListEnd();
        InUpdateBracket(*this, [&] {
          Clear();
          for (const AnsiString& line : lines) Add(line);
        });
      },
      [this](TWriter& writer) {
        writer.WriteListBegin();
        for (int i = 0; i < Count(); ++i) writer.WriteString(Strings(i));
        writer.WriteListEnd();
      },
      Count() > 0);
}

}  // namespace vcl
