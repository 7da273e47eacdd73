// A form as text, the headless display of forms: built on every platform.
#pragma once

#include <vcl/Forms.h>

namespace vcl {

// The form as lines of text: its caption; each grid as columns, the current row marked "> ";
// the buttons of each panel on one line, the access key in brackets ("[D]elete") and a disabled
// one in parentheses. maxGridRows > 0 shows at most that many rows of a grid below its fixed
// rows, those around the current row, and says which.
AnsiString FormText(const TForm& form, int maxGridRows = 0);

}  // namespace vcl
