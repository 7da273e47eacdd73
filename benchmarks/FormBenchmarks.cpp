// What reading a stored form costs: a form with many named components, each name checked
// against those read before it.
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include <vcl/Classes.h>

namespace {

std::string FormWithNamedChildren(int n) {
  std::string text = "object Root: TComponent\n";
  for (int i = 0; i < n; ++i)
    text += "  object Child" + std::to_string(i) + ": TComponent\n  end\n";
  return text + "end\n";
}

void BM_ReadNamedChildren(benchmark::State& state) {
  vcl::RegisterClass(vcl::TComponent::StaticClassInfo);
  const auto n = static_cast<int>(state.range(0));
  const std::string text = FormWithNamedChildren(n);
  for (auto _ : state) {
    vcl::TMemoryStream stream;
    stream.WriteBuffer(text.data(), text.size());
    stream.SetPosition(0);
    std::unique_ptr<vcl::TComponent> root(stream.ReadComponentText(nullptr));
    benchmark::DoNotOptimize(root->ComponentCount());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ReadNamedChildren)->Arg(5000)->Arg(40000)->Unit(benchmark::kMillisecond);

}  // namespace
