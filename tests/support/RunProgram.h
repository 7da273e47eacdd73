// Runs a program to its end with the given arguments, standard input empty, and reads back its
// exit status, standard output and standard error.
#pragma once

#include <string>

namespace testing_support {

struct ProgramRun {
  int status = -1;  // -1: it could not be started, or did not end by itself
  std::string out, err;
};

}  // namespace testing_support

// RunProgram(program, args, folder), its output kept in folder; a program still running after a
// minute is ended. On Windows also with a standard input to give.
#ifdef _WIN32
#include "win32/RunProgram.h"
#else
#include "posix/RunProgram.h"
#endif
