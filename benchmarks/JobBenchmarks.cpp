// What a job costs: queueing recipients against building the same records as plain strings,
// the memory the queue holds against the record bytes, and a whole job in process (the broker
// and winfaxsim writing its transcript and outbox) against the component alone over a
// transport that acknowledges at once.
#include <malloc.h>

#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <faxbridge/OvWinFax.h>
#include <vcl/Dialogs.h>
#include <vcl/headless/Dialogs.h>
#include <winfaxsim/InProcessWinFax.h>

#include "AcknowledgingTransport.h"
#include "AllocationCount.h"
#include "SampleRecipients.h"
#include "ScratchFolder.h"

namespace {

// The allocations of one iteration per record, as a counter.
void CountAllocationsPerRecord(benchmark::State& state, std::size_t allocations, int n) {
  state.counters["allocations_per_record"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations()) / n;
}

void BM_AddRecipient(benchmark::State& state) {
  const auto n = static_cast<int>(state.range(0));
  const std::size_t before = bench::AllocationCount();
  for (auto _ : state) {
    faxbridge::TovWinFax fax(nullptr);
    bench::QueueRecipients(fax, n);
    benchmark::DoNotOptimize(fax.RecipientCount());
  }
  CountAllocationsPerRecord(state, bench::AllocationCount() - before, n);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AddRecipient)->Arg(1000)->Arg(10000)->UseRealTime();

// The floor of AddRecipient: the same records built in plain code from their seven field
// strings, each sized once and appended to, into a std::vector<std::string>.
void BM_RecordIntoVector(benchmark::State& state) {
  const auto n = static_cast<int>(state.range(0));
  faxbridge::TovWinFax fax(nullptr);
  bench::QueueRecipients(fax, 1);
  const bench::RecordFields fields = bench::SampleFields(fax.DateToSend());
  if (bench::PlainRecord(fields) != fax.Recipients().Strings(0))
    state.SkipWithError("the plain record is not the one AddRecipient queues");
  const std::size_t before = bench::AllocationCount();
  for (auto _ : state) {
    std::vector<std::string> records;
    for (int i = 0; i < n; ++i) records.push_back(bench::PlainRecord(fields));
    benchmark::DoNotOptimize(records.data());
  }
  CountAllocationsPerRecord(state, bench::AllocationCount() - before, n);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_RecordIntoVector)->Arg(1000)->Arg(10000)->UseRealTime();

// The heap the queue holds (as the allocator counts it, its own headers included) per byte
// of record text.
void BM_QueueMemory(benchmark::State& state) {
  const auto n = static_cast<int>(state.range(0));
  double held = 0;
  double recordBytes = 0;
  for (auto _ : state) {
    faxbridge::TovWinFax fax(nullptr);
    const auto before = mallinfo2().uordblks;
    bench::QueueRecipients(fax, n);
    const auto after = mallinfo2().uordblks;
    held = static_cast<double>(after - before);
    recordBytes = 0;
    for (int i = 0; i < fax.Recipients().Count(); ++i)
      recordBytes += static_cast<double>(fax.Recipients().Strings(i).size());
  }
  state.counters["heap_bytes"] = held;
  state.counters["record_bytes"] = recordBytes;
  state.counters["heap_per_record_byte"] = recordBytes > 0 ? held / recordBytes : 0;
}
BENCHMARK(BM_QueueMemory)->Arg(65535)->Iterations(1)->UseRealTime();

// Times SendFax (which prepares first) of n queued records over `transport`; queueing is not
// timed.
void TimeSendFax(benchmark::State& state, int n, vcl::TDdeTransport& transport) {
  vcl::SetDdeTransport(&transport);
  vcl::TRecordingDialogService dialogs;
  vcl::TDialogServiceScope scope(dialogs);
  for (auto _ : state) {
    state.PauseTiming();
    faxbridge::TovWinFax fax(nullptr);
    bench::QueueRecipients(fax, n);
    state.ResumeTiming();
    if (fax.SendFax()) state.SkipWithError("the job failed");
  }
  vcl::SetDdeTransport(nullptr);
  state.SetItemsProcessed(state.iterations() * n);
}

// PrepareFax and SendFax of n records through the broker and winfaxsim, as the faxbridge
// command's embedded winfaxsim runs with --transcript and --outbox.
void JobInProcess(benchmark::State& state, bool keepTranscript) {
  const auto n = static_cast<int>(state.range(0));
  testing_support::ScratchFolder folder("bench-job");
  vcl::TDdeBroker broker;
  std::ofstream file;
  if (keepTranscript) file.open(folder.Path() / "transcript.jsonl", std::ios::binary);
  std::ostream discarded(nullptr);  // writes nothing, whatever it is given
  winfaxsim::InProcessWinFax winfax(keepTranscript ? file : discarded, folder.Path() / "outbox", {},
                                    broker);
  TimeSendFax(state, n, broker.Transport());
}

void BM_JobInProcess(benchmark::State& state) { JobInProcess(state, true); }
BENCHMARK(BM_JobInProcess)->Arg(8192)->Arg(65535)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same with the transcript's stream discarding what it is given: what writing it costs.
void BM_JobInProcessTranscriptDiscarded(benchmark::State& state) { JobInProcess(state, false); }
BENCHMARK(BM_JobInProcessTranscriptDiscarded)
    ->Arg(8192)
    ->Arg(65535)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The same job with nothing behind the conversation: the component's own cost.
void BM_JobAcknowledged(benchmark::State& state) {
  const auto n = static_cast<int>(state.range(0));
  bench::AcknowledgingTransport transport;
  TimeSendFax(state, n, transport);
}
BENCHMARK(BM_JobAcknowledged)->Arg(8192)->Arg(65535)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
