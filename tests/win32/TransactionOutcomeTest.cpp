// Which DDEML answers keep a conversation: a refusal does, a lost transaction does not.
#include <windows.h>
// after windows.h, which it needs
#include <ddeml.h>

#include <gtest/gtest.h>

#include <faxbridge/OvWinFax.h>
#include <vcl/win32/DdemlTestHooks.h>
#include <vcl/win32/TransactionOutcome.h>

#include "SampleJobs.h"
#include "TestSupport.h"
#include "WinFaxSimProcess.h"

namespace {

using vcl::win32::ClassifyTransaction;
using vcl::win32::TransactionOutcome;

// Runs the classifier as a plain function, with no server, so every row stands for one result that
// DDEML could report.
TEST(TransactionOutcome, RefusalsKeepTheConversation) {
  struct Case {
    const char* name;
    bool returnedNonZero;
    unsigned lastError;
    unsigned flags;
    TransactionOutcome outcome;
  };
  // In the first three rows the call returned something, so only the flags decide, and DDE_FACK
  // alone makes it accepted. In the others it returned zero and the error code decides:
  // DMLERR_NOTPROCESSED and DMLERR_BUSY are refusals, the remaining six mean the conversation is
  // lost.
  const Case cases[] = {
      {"acknowledged", true, DMLERR_NO_ERROR, DDE_FACK, TransactionOutcome::Accepted},
      {"answered without DDE_FACK", true, DMLERR_NO_ERROR, 0, TransactionOutcome::Refused},
      {"answered busy", true, DMLERR_NO_ERROR, DDE_FBUSY, TransactionOutcome::Refused},
      {"not processed", false, DMLERR_NOTPROCESSED, 0, TransactionOutcome::Refused},
      {"busy", false, DMLERR_BUSY, 0, TransactionOutcome::Refused},
      {"poke timed out", false, DMLERR_POKEACKTIMEOUT, 0, TransactionOutcome::Lost},
      {"execute timed out", false, DMLERR_EXECACKTIMEOUT, 0, TransactionOutcome::Lost},
      {"server died", false, DMLERR_SERVER_DIED, 0, TransactionOutcome::Lost},
      {"partner gone", false, DMLERR_POSTMSG_FAILED, 0, TransactionOutcome::Lost},
      {"no conversation", false, DMLERR_NO_CONV_ESTABLISHED, 0, TransactionOutcome::Lost},
      {"invalid conversation", false, DMLERR_INVALIDPARAMETER, 0, TransactionOutcome::Lost},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ClassifyTransaction(c.returnedNonZero, c.lastError, c.flags), c.outcome) << c.name;
}

// Wine answers a refusal without DDE_FACK rather than with zero: the same decision, end to end.
TEST(TransactionOutcome, ARefusedPokeLeavesTheJobPartlyPokedOnItsConversation) {
  // The number is the position of the poke to refuse, counted from 1, so a second poke is
  // accepted.
  testing_support::WinFaxSimProcess sim("--refuse-poke 1");
  ASSERT_TRUE(sim.Started());
  testing_support::RecordedDialogs dialogs;
  {
    faxbridge::TovWinFax fax(nullptr);
    testing_support::Queue(fax, {"1"});
    EXPECT_FALSE(fax.PrepareFax());
    // Has to stop the test on null, because the next line dereferences the conversation.
    ASSERT_NE(fax.TransmitConv(), nullptr);
    EXPECT_TRUE(fax.TransmitConv()->Linked());
    EXPECT_EQ(vcl::win32::DdemlOpenConversations(), 1);
    // Travels on the conversation that was just refused, which proves it still works and not
    // merely that it looks linked.
    EXPECT_TRUE(fax.PokeTheData("resolution(\"LOW\")"));
  }
  // The component went out of scope above, and its destruction must have closed the conversation.
  EXPECT_EQ(vcl::win32::DdemlOpenConversations(), 0);
  EXPECT_EQ(dialogs->Entries().size(), 1u);
  EXPECT_TRUE(sim.Stop());
}

}  // namespace
