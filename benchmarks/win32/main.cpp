// The win32 benchmarks, run under Wine: the DDEML job to winfaxsim.exe and the grid window.
#include <iostream>

#include <vcl/Dialogs.h>
#include <vcl/headless/Dialogs.h>

#include "DdemlBenchmarks.h"
#include "GridRepaintBenchmarks.h"
#include "MiniBenchmark.h"
#include "ScratchFolder.h"
#include "WinFaxSimServer.h"

int main(int argc, char** argv) {
  // A failing step shows its box to this service instead of blocking on a real one.
  vcl::TRecordingDialogService dialogs;
  vcl::TDialogServiceScope scope(dialogs);
  testing_support::ScratchFolder folder("bench-win32");
  bench::WinFaxSimServer server(folder.Path());
  if (!server.Started()) {
    std::cerr << "winfaxsim.exe did not start\n";
    return 1;
  }
  bench::RegisterDdemlCases();
  bench::GridRepaintCases grids;
  return bench::RunCases(argc, argv);
}
