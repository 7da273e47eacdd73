// A conversation call that throws: the clean-up still runs, and the exception reaches the host.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include <faxbridge/OvWinFax.h>

#include "SampleJobs.h"
#include "TestSupport.h"

namespace {

using faxbridge::TovWinFax;
using testing_support::Queue;

using Log = std::vector<std::string>;

// Makes chosen conversation calls throw while a fax is sent, received, prepared or destroyed, and
// checks what is left behind. The transport throws on the call names in throwOn and logs its
// calls, while the recorder logs conversations being created and destroyed. Counting log lines by
// their beginning or end lets a test balance openings against closings. The recording objects are
// declared before the component, so they outlive it and still record what its destructor does.
std::ptrdiff_t Starting(const Log& log, const std::string& prefix) {
  return std::ranges::count_if(log, [&](const std::string& e) { return e.starts_with(prefix); });
}
std::ptrdiff_t Ending(const Log& log, const std::string& suffix) {
  return std::ranges::count_if(log, [&](const std::string& e) { return e.ends_with(suffix); });
}

TEST(PlatformFailures, PassToTheCallerOnceTheCleanUpHasRun) {
  struct Case {
    const char* name;
    std::function<void(TovWinFax&)> act;
    // Names of the transport calls that are to throw; the message expected in caught is that of
    // the first one to fail.
    std::set<std::string> throwOn;
    const char* caught;
  };
  const auto send = [](TovWinFax& f) { (void)f.SendFax(); };
  const auto receive = [](TovWinFax& f) { f.ReceiveFaxNow(); };
  const Case cases[] = {
      {"send: a poke throws", send, {"poke"}, "poke failed"},
      {"send: closing throws", send, {"disconnect"}, "disconnect failed"},
      {"send: both throw, the poke's comes first", send, {"poke", "disconnect"}, "poke failed"},
      {"receive: the macro throws", receive, {"execute"}, "execute failed"},
      {"receive: closing throws", receive, {"disconnect"}, "disconnect failed"},
      {"receive: both throw, the macro's comes first",
       receive,
       {"execute", "disconnect"},
       "execute failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::RecordedDde dde;
    TovWinFax fax(nullptr);
    Queue(fax, {"1"});
    dde.transport.throwOn = c.throwOn;
    std::string caught;
    try {
      // If nothing is thrown, caught stays empty and the comparison below fails.
      c.act(fax);
    } catch (const vcl::Exception& e) {
      caught = e.what();
    }
    EXPECT_EQ(caught, c.caught);
    // Every conversation was closed and freed; a send's clean-up ran to its end.
    EXPECT_EQ(Starting(dde.transport.log, "disconnect"), Starting(dde.transport.log, "connect "));
    // Equal counts mean that no conversation object is left over, whichever number its log line
    // begins with.
    EXPECT_EQ(Ending(dde.recorder.log, " destroy"), Ending(dde.recorder.log, " create"));
    EXPECT_EQ(fax.TransmitConv(), nullptr);
    EXPECT_EQ(fax.ControlConv(), nullptr);
    EXPECT_FALSE(fax.Prepared());
    EXPECT_TRUE(dde.dialogs->Entries().empty());
    // The component takes the next job.
    dde.transport.throwOn.clear();
    Queue(fax, {"2"});
    // The result is false although nothing throws any more, so the emptied queue is what shows
    // that the job was taken.
    EXPECT_FALSE(fax.SendFax());
    EXPECT_EQ(fax.RecipientCount(), 0);
  }
}

TEST(PlatformFailures, PrepareFaxEndsTheEarlierJobWhenClosingItThrows) {
  testing_support::RecordedDde dde;
  TovWinFax fax(nullptr);
  Queue(fax, {"1"});
  ASSERT_TRUE(fax.PrepareFax());
  dde.transport.throwOn = {"disconnect"};
  EXPECT_THROW(fax.PrepareFax(), vcl::Exception);
  EXPECT_FALSE(fax.Prepared());
  EXPECT_EQ(fax.TransmitConv(), nullptr);
  // The earlier conversation's end is the last entry, so no new one was created after the failed
  // close.
  EXPECT_EQ(dde.recorder.log.back(), "1 destroy");
  // The recipient stays queued and can be prepared again.
  EXPECT_EQ(fax.RecipientCount(), 1);
}

TEST(PlatformFailures, TheDestructorSwallowsAFailingClose) {
  testing_support::RecordedDde dde;
  auto fax = std::make_unique<TovWinFax>(nullptr);
  Queue(*fax, {"1"});
  ASSERT_TRUE(fax->PrepareFax());
  dde.transport.throwOn = {"disconnect"};
  // Destructors are noexcept by default, so an exception escaping from this one would end the
  // program.
  EXPECT_NO_THROW(fax.reset());
  // The call is logged even though it throws, which shows that closing was attempted.
  EXPECT_EQ(dde.transport.log.back(), "disconnect");
  EXPECT_EQ(dde.recorder.log.back(), "1 destroy");
}

}  // namespace
