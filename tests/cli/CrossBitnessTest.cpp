// The 64-bit command talks to a 32-bit WinFax over DDE exactly as the 32-bit command does: the
// 32-bit winfaxsim.exe writes the same transcript, byte for byte, for the worked example.
#include <string>

#include <gtest/gtest.h>

#include "CommandPeer.h"
#include "RunProgram.h"
#include "WinFaxSimProcess.h"

namespace {

using testing_support::TestFolder;
using testing_support::WinFaxSimProcess;

// The transcript the 32-bit winfaxsim.exe writes while `command` sends the worked example.
std::string TranscriptWith(const std::string& command) {
  TestFolder folder;
  WinFaxSimProcess winfax;
  EXPECT_TRUE(winfax.Started()) << WINFAXSIM_EXE;
  const auto run =
      testing_support::RunProgram(command, {"send", "--job", FAXBRIDGE_EXAMPLE_JOB}, folder.Path());
  EXPECT_EQ(run.status, 0) << command << ": " << run.err;
  EXPECT_EQ(winfax.OutboxFiles().size(), 1u);
  EXPECT_TRUE(winfax.Stop());
  return winfax.TranscriptBytes();
}

TEST(CrossBitness, TheCommandOfEitherBitnessGivesA32BitWinFaxTheSameTranscript) {
  static_assert(sizeof(void*) == 8, "the command under test is the 64-bit one");
  const std::string ours = TranscriptWith(FAXBRIDGE_EXE);
  const std::string theirs = TranscriptWith(FAXBRIDGE32_EXE);
  EXPECT_NE(ours.find("\"outcome\":\"handed-over\""), std::string::npos) << ours;
  EXPECT_EQ(ours, theirs);
}

}  // namespace
