// The console front end of forms: a form operated on a POSIX terminal, drawn as its text.
#pragma once

#include <vcl/Forms.h>

namespace vcl {

// Operates the form on the terminal of inputFd, drawing it on outputFd, until it is closed or
// the input ends (which closes it): the arrow keys, Page Up/Down, Home and End move the current
// row of the form's first grid, a button's access key clicks it, Enter clicks the default
// button and Escape closes the form, as its close box does.
void RunConsoleForm(TForm& form, int inputFd, int outputFd);

}  // namespace vcl
