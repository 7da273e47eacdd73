// What form files cost: converting the largest real binary form between its binary and its
// text form, in bytes per second, against reading the same bytes once; and reading a form of
// many named components, each name checked against those read before it.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <numeric>
#include <string>

#include <benchmark/benchmark.h>

#include <vcl/Classes.h>

namespace {

// The largest binary form file of the real data, or an empty path when there is none.
std::filesystem::path LargestBinaryForm() {
  const std::filesystem::path forms = std::filesystem::path(FAXBRIDGE_FIXTURES_DIR) / "forms";
  std::filesystem::path largest;
  std::uintmax_t size = 0;
  std::error_code error;
  if (!std::filesystem::is_directory(forms, error)) return {};
  for (const auto& entry : std::filesystem::recursive_directory_iterator(forms, error)) {
    if (!entry.is_regular_file() ||
        entry.path().parent_path().filename().string().find("binary") == std::string::npos)
      continue;
    if (entry.file_size() > size) {
      size = entry.file_size();
      largest = entry.path();
    }
  }
  return largest;
}

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Converted(const std::string& bytes, void (*convert)(vcl::TStream&, vcl::TStream&)) {
  vcl::TMemoryStream in;
  in.WriteBuffer(bytes.data(), bytes.size());
  in.SetPosition(0);
  vcl::TMemoryStream out;
  convert(in, out);
  std::string result(static_cast<std::size_t>(out.Size()), '\0');
  out.SetPosition(0);
  out.ReadBuffer(result.data(), result.size());
  return result;
}

// The form's binary bytes (with its resource header) and its text, made once.
struct LargestForm {
  std::filesystem::path path = LargestBinaryForm();
  std::string binary = path.empty() ? std::string() : ReadBytes(path);
  std::string text = binary.empty() ? std::string() : Converted(binary, vcl::ObjectResourceToText);
};
const LargestForm& Form() {
  static const LargestForm form;
  return form;
}

void Convert(benchmark::State& state, const std::string& bytes,
             void (*convert)(vcl::TStream&, vcl::TStream&)) {
  if (bytes.empty()) {
    state.SkipWithError(("no binary form file under " FAXBRIDGE_FIXTURES_DIR "/forms"));
    return;
  }
  vcl::TMemoryStream in;
  in.WriteBuffer(bytes.data(), bytes.size());
  for (auto _ : state) {
    in.SetPosition(0);
    vcl::TMemoryStream out;
    convert(in, out);
    benchmark::DoNotOptimize(out.Size());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
  state.SetLabel(Form().path.filename().string());
}

void BM_FormBinaryToText(benchmark::State& state) {
  Convert(state, Form().binary, vcl::ObjectResourceToText);
}
BENCHMARK(BM_FormBinaryToText)->UseRealTime();

void BM_FormTextToBinary(benchmark::State& state) {
  Convert(state, Form().text, vcl::ObjectTextToResource);
}
BENCHMARK(BM_FormTextToBinary)->UseRealTime();

// The floor of a conversion: each byte of the input read once, from a stream.
void ReadOnce(benchmark::State& state, const std::string& bytes) {
  if (bytes.empty()) {
    state.SkipWithError(("no binary form file under " FAXBRIDGE_FIXTURES_DIR "/forms"));
    return;
  }
  vcl::TMemoryStream in;
  in.WriteBuffer(bytes.data(), bytes.size());
  std::string buffer(bytes.size(), '\0');
  for (auto _ : state) {
    in.SetPosition(0);
    in.ReadBuffer(buffer.data(), buffer.size());
    benchmark::DoNotOptimize(
        std::accumulate(buffer.begin(), buffer.end(), 0u,
                        [](unsigned sum, char c) { return sum + static_cast<unsigned char>(c); }));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

void BM_ReadFormBinaryOnce(benchmark::State& state) { ReadOnce(state, Form().binary); }
BENCHMARK(BM_ReadFormBinaryOnce)->UseRealTime();

void BM_ReadFormTextOnce(benchmark::State& state) { ReadOnce(state, Form().text); }
BENCHMARK(BM_ReadFormTextOnce)->UseRealTime();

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
BENCHMARK(BM_ReadNamedChildren)
    ->Arg(5000)
    ->Arg(40000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
