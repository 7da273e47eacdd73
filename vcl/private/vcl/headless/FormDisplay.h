// The headless display of forms: a form as text, and on a terminal a console front end that
// operates it. The text form is built on every platform; the front end needs a POSIX terminal.
#pragma once

#include <vcl/Forms.h>

namespace vcl {

// The form as lines of text: its caption; each grid as columns, the current row marked "> ";
// the buttons of each panel on one line, the access key in brackets ("[D]elete") and a disabled
// one in parentheses. maxGridRows > 0 shows at most that many rows of a grid below its fixed
// rows, those around the current row, and says which.
AnsiString FormText(const TForm& form, int maxGridRows = 0);

#ifndef _WIN32
// Operates the form on the terminal of inputFd, drawing it on outputFd, until it is closed or
// the input ends (which closes it): the arrow keys, Page Up/Down, Home and End move the current
// row of the form's first grid, a button's access key clicks it, Enter clicks the default
// button and Escape closes the form, as its close box does.
void RunConsoleForm(TForm& form, int inputFd, int outputFd);
#endif

}  // namespace vcl
