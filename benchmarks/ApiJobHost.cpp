// A host that sends a job of N recipients through the component's API to the embedded winfaxsim,
// its transcript to a file and the job to an outbox, as `faxbridge send --job FILE --transcript
// FILE --outbox DIR` does with a job file of the same recipients (bench::WriteJobFile).
// Usage: faxbridge_bench_api_job N OUTBOX TRANSCRIPT; exit status 0 when the job was handed over.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <faxbridge/OvWinFax.h>
#include <vcl/Dialogs.h>
#include <vcl/headless/Dialogs.h>
#include <winfaxsim/InProcessWinFax.h>

#include "SampleRecipients.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: faxbridge_bench_api_job N OUTBOX TRANSCRIPT\n");
    return 2;
  }
  const int n = std::atoi(argv[1]);
  std::ofstream transcript(argv[3], std::ios::binary);
  vcl::TRecordingDialogService dialogs;
  vcl::TDialogServiceScope scope(dialogs);
  int handedOver = 0;
  {
    winfaxsim::InProcessWinFax winfax(transcript, std::filesystem::path(argv[2]));
    vcl::SetDdeTransport(&vcl::DdeBroker().Transport());
    faxbridge::TovWinFax fax(nullptr);
    bench::QueueRecipients(fax, n);
    const bool failed = fax.SendFax();
    vcl::SetDdeTransport(nullptr);
    handedOver = failed ? 0 : static_cast<int>(winfax.Core().JobsHandedOver());
  }
  transcript.close();
  return handedOver == 1 && transcript ? 0 : 1;
}
