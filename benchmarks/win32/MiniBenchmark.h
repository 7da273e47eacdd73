// A small benchmark runner for the win32 build, where Google Benchmark is not available: each
// case times a number of iterations itself; the runner picks that number, repeats every case
// with the repetitions interleaved, and writes the runs as Google Benchmark's JSON output
// does, so that one script reads both.
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace bench {

using Clock = std::chrono::steady_clock;

// Runs `iterations` iterations and returns the time they took, set-up left out.
using TimedCase = std::function<Clock::duration(int iterations)>;

void RegisterCase(std::string name, TimedCase run);

// Options as Google Benchmark spells them: --benchmark_repetitions=N,
// --benchmark_filter=TEXT (a part of the name), --benchmark_out=FILE (the JSON; standard
// output without it), --benchmark_min_time=SECONDS (of one repetition, 0.2 by default).
// Returns the exit status: 0, 1 when a case failed, 2 for an unknown option.
int RunCases(int argc, char** argv);

// Ends the case being run with a message; the runner reports it and goes on.
[[noreturn]] void Fail(const std::string& message);

}  // namespace bench
