// What a job costs the host: queueing recipients, preparing a job over the in-process broker
// (a real transport adds its own cost per poke), and reviewing the queue in the recipient list
// dialog (each deletion fills the grid again).
#include <sstream>

#include <benchmark/benchmark.h>

#include <faxbridge/OvWinFax.h>
#include <faxbridge/ShowRecu.h>
#include <vcl/Dialogs.h>
#include <vcl/Forms.h>
#include <vcl/headless/Dialogs.h>
#include <winfaxsim/InProcessWinFax.h>

namespace {

void QueueRecipients(faxbridge::TovWinFax& fax, int n) {
  fax.SetTimeToSend("18:30");
  fax.SetSubject("Quarterly figures");
  for (int i = 0; i < n; ++i) {
    fax.SetFaxNo("555-01-23");
    fax.SetAttention("Sales Desk");
    fax.SetCompany("Example Trading");
    fax.AddRecipient();
  }
}

void BM_AddRecipient(benchmark::State& state) {
  const auto n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    faxbridge::TovWinFax fax(nullptr);
    QueueRecipients(fax, n);
    benchmark::DoNotOptimize(fax.RecipientCount());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AddRecipient)->Arg(1)->Arg(1000)->Arg(65535);

void BM_PrepareFaxInProcess(benchmark::State& state) {
  const auto n = static_cast<int>(state.range(0));
  vcl::TDdeBroker broker;
  std::ostringstream transcript;
  // Preparing only: the job is discarded when the component goes, so no file is written.
  winfaxsim::InProcessWinFax winfax(transcript, {}, {}, broker);
  vcl::SetDdeTransport(&broker.Transport());
  vcl::TRecordingDialogService dialogs;
  vcl::TDialogServiceScope scope(dialogs);
  for (auto _ : state) {
    faxbridge::TovWinFax fax(nullptr);
    QueueRecipients(fax, n);
    benchmark::DoNotOptimize(fax.PrepareFax());
    transcript.str({});
  }
  vcl::SetDdeTransport(nullptr);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_PrepareFaxInProcess)->Arg(1)->Arg(100)->Arg(10000);

// Showing the queue and deleting its first recipient, through a modal handler.
void BM_ShowRecipientListAndDeleteOne(benchmark::State& state) {
  const auto n = static_cast<int>(state.range(0));
  faxbridge::TovWinFax fax(nullptr);
  vcl::TModalHandlerScope handler([](vcl::TForm& form) {
    auto& dialog = dynamic_cast<faxbridge::TfrmRecipients&>(form);
    dialog.btnDelete->Click();
    dialog.btnClose->Click();
  });
  for (auto _ : state) {
    state.PauseTiming();
    QueueRecipients(fax, n - fax.RecipientCount());
    state.ResumeTiming();
    fax.ShowRecipientList();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ShowRecipientListAndDeleteOne)->Arg(1)->Arg(1000)->Arg(65535);

}  // namespace
