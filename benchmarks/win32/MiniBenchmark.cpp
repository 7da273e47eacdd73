// The small benchmark runner used under Wine: repetitions, timing and the JSON it writes.
#include "MiniBenchmark.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace bench {
namespace {

// Keeps named timing cases in one static list and runs those whose name contains the filter text.
// Each chosen case is first calibrated to an iteration count, then run once per repetition in a
// freshly shuffled order, each run adding one JSON entry. A case that throws is marked failed,
// skipped from then on and given an error entry after the runs. Registration must be complete
// before RunCases starts, since it holds pointers into the list.
struct Case {
  std::string name;
  TimedCase run;
  int iterations = 0;
  bool failed = false;
  std::string error;
};

// The list is built on first use, so a case can be registered even during static initialisation.
std::vector<Case>& Cases() {
  static std::vector<Case> cases;
  return cases;
}

struct CaseFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The iterations that make one repetition last about minTime.
int CalibratedIterations(Case& c, double minTime) {
  int iterations = 1;
  for (;;) {
    const double took = Seconds(c.run(iterations));
    // The cap is tested before the count grows tenfold at most, so it stays below ten million and
    // fits an int.
    if (took >= minTime || iterations >= 1'000'000) return iterations;
    // Aims 20% past minTime so that the next try is likely to reach it: with 0.2 s wanted and 1
    // iteration taking 0.05 s, this gives 4.8, cut to 4.
    const double wanted = took > 0 ? minTime / took * iterations * 1.2 : iterations * 10.0;
    iterations = static_cast<int>(std::clamp(wanted, iterations + 1.0, iterations * 10.0));
  }
}

}  // namespace

void RegisterCase(std::string name, TimedCase run) {
  Cases().push_back({std::move(name), std::move(run), 0, false, {}});
}

void Fail(const std::string& message) { throw CaseFailure(message); }

int RunCases(int argc, char** argv) {
  int repetitions = 1;
  std::string filter;
  std::string outPath;
  double minTime = 0.2;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&](const char* option) -> const char* {
      const std::string prefix = std::string(option) + "=";
      // Points into argv, so the value outlives the lambda; an option given without "=" does not
      // match and ends up as unknown.
      return a.rfind(prefix, 0) == 0 ? argv[i] + prefix.size() : nullptr;
    };
    if (const char* v = value("--benchmark_repetitions")) {
      repetitions = std::max(1, std::atoi(v));
    } else if (const char* f = value("--benchmark_filter")) {
      filter = f;
    } else if (const char* o = value("--benchmark_out")) {
      outPath = o;
    } else if (const char* t = value("--benchmark_min_time")) {
      minTime = std::atof(t);
    } else {
      std::cerr << "unknown option " << a << "\n";
      return 2;
    }
  }

  std::vector<Case*> chosen;
  for (Case& c : Cases())
    if (c.name.find(filter) != std::string::npos) chosen.push_back(&c);

  std::ostringstream runs;
  bool first = true;
  auto attempt = [](Case& c, auto&& step) {
    if (c.failed) return;
    try {
      step();
    } catch (const std::exception& e) {
      c.failed = true;
      c.error = e.what();
      std::cerr << c.name << ": " << e.what() << "\n";
    }
  };
  for (Case* c : chosen) attempt(*c, [&] { c->iterations = CalibratedIterations(*c, minTime); });
  // The fixed seed makes the order repeatable, while reshuffling spreads slow changes in machine
  // speed over the cases.
  std::mt19937 shuffle(12345);
  for (int rep = 0; rep < repetitions; ++rep) {
    std::shuffle(chosen.begin(), chosen.end(), shuffle);
    for (Case* c : chosen)
      attempt(*c, [&] {
        // 0.5 s for 100 iterations gives 5e6 ns each. Nothing is written until the run has
        // returned, so a throwing case leaves no partial entry.
        const double ns = Seconds(c->run(c->iterations)) * 1e9 / c->iterations;
        runs << (first ? "" : ",\n") << "    {\"name\": " << JsonString(c->name)
             << ", \"run_name\": " << JsonString(c->name)
             << ", \"run_type\": \"iteration\", \"repetitions\": " << repetitions
             << ", \"repetition_index\": " << rep << ", \"iterations\": " << c->iterations
             << ", \"real_time\": " << ns << ", \"time_unit\": \"ns\"}";
        first = false;
        std::cerr << c->name << " rep " << rep << ": " << ns / 1e6 << " ms\n";
      });
  }

  // Repetitions that succeeded before the failure keep their own entries beside this one.
  for (Case* c : chosen) {
    if (!c->failed) continue;
    runs << (first ? "" : ",\n") << "    {\"name\": " << JsonString(c->name)
         << ", \"run_name\": " << JsonString(c->name)
         << ", \"run_type\": \"iteration\", \"error_occurred\": true, \"error_message\": "
         << JsonString(c->error) << "}";
    first = false;
  }

  std::ostringstream json;
  json << "{\n  \"context\": {\"executable\": " << JsonString(argv[0])
       << "},\n  \"benchmarks\": [\n"
       << runs.str() << "\n  ]\n}\n";
  if (outPath.empty()) {
    std::cout << json.str();
  } else {
    std::ofstream out(outPath, std::ios::binary);
    out << json.str();
    if (!out) {
      std::cerr << "cannot write " << outPath << "\n";
      return 1;
    }
  }
  return std::any_of(Cases().begin(), Cases().end(), [](const Case& c) { return c.failed; }) ? 1
                                                                                             : 0;
}

}  // namespace bench
