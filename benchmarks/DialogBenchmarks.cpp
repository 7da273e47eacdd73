// The recipient list dialog with a full queue: filling its grid against parsing the same
// records into a vector, and one deletion against erasing one parsed record.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <faxbridge/OvWinFax.h>
#include <faxbridge/ShowRecu.h>

#include "SampleRecipients.h"

namespace {

struct Cells {
  std::string name, company, faxNo;
};

// The n-th double-quoted value of a record (0 based), empty when there is none.
std::string QuotedField(const std::string& record, int n) {
  std::size_t at = record.find('(');
  for (int field = 0; at != std::string::npos && field < n; ++field) at = record.find(',', at + 1);
  if (at == std::string::npos || at + 1 >= record.size() || record[at + 1] != '"') return {};
  const std::size_t end = record.find('"', at + 2);
  return end == std::string::npos ? std::string() : record.substr(at + 2, end - at - 2);
}

// The floor of LoadGrid: what the grid shows of each record, into a vector.
std::vector<Cells> ParseAll(const vcl::TStrings& records) {
  std::vector<Cells> rows;
  rows.reserve(static_cast<std::size_t>(records.Count()));
  for (int i = 0; i < records.Count(); ++i) {
    const std::string& r = records.Strings(i);
    rows.push_back({QuotedField(r, 3), QuotedField(r, 4), QuotedField(r, 0)});
  }
  return rows;
}

class QueuedDialog {
 public:
  explicit QueuedDialog(int n) {
    bench::QueueRecipients(fax_, n);
    dialog_.Records->Assign(fax_.Recipients());
  }
  faxbridge::TfrmRecipients& Dialog() { return dialog_; }
  const vcl::TStrings& Records() const { return fax_.Recipients(); }

 private:
  faxbridge::TovWinFax fax_{nullptr};
  faxbridge::TfrmRecipients dialog_{nullptr};
};

void BM_LoadGrid(benchmark::State& state) {
  QueuedDialog queued(static_cast<int>(state.range(0)));
  for (auto _ : state) queued.Dialog().LoadGrid();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoadGrid)->Arg(65535)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ParseIntoVector(benchmark::State& state) {
  QueuedDialog queued(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(ParseAll(queued.Records()).data());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ParseIntoVector)->Arg(65535)->UseRealTime()->Unit(benchmark::kMillisecond);

// "&Delete" on the first row of a full grid; the record goes back between iterations.
void BM_DeleteOneRecord(benchmark::State& state) {
  QueuedDialog queued(static_cast<int>(state.range(0)));
  auto& dialog = queued.Dialog();
  dialog.LoadGrid();
  const std::string record = dialog.Records->Strings(0);
  for (auto _ : state) {
    dialog.sgRecipients->SetRow(1);
    dialog.btnDelete->Click();
    state.PauseTiming();
    dialog.Records->Insert(0, record);
    dialog.LoadGrid();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DeleteOneRecord)->Arg(65535)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_EraseOneFromVector(benchmark::State& state) {
  QueuedDialog queued(static_cast<int>(state.range(0)));
  std::vector<Cells> rows = ParseAll(queued.Records());
  const Cells first = rows.front();
  for (auto _ : state) {
    rows.erase(rows.begin());
    benchmark::DoNotOptimize(rows.data());
    state.PauseTiming();
    rows.insert(rows.begin(), first);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_EraseOneFromVector)->Arg(65535)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
