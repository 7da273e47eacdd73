// The conversation calls each operation makes, as a recording transport and monitor see them.
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include <faxbridge/OvWinFax.h>

#include "TestSupport.h"

namespace {

using faxbridge::TovWinFax;
using Log = std::vector<std::string>;

// The record that the queue step below produces: FaxNo "1" and nothing else set.
const std::string kRecord = "recipient(\"1\",,,,,,,,\"Fax\")";

// The calls of one successful PrepareFax with a single queued record, in order: the record is
// poked before the resolution and the send screen. conv is the number the recording gives the
// conversation, so a second prepare is Prepared(2).
Log Prepared(int conv) {
  const std::string n = std::to_string(conv) + " ";
  return {n + "create",
          n + "mode 1",
          n + "link FAXMNG32|TRANSMIT",
          n + "open true",
          n + "poke sendfax|" + kRecord + " true",
          n + "poke sendfax|resolution(\"LOW\") true",
          n + "poke sendfax|showsendscreen(\"0\") true"};
}

Log Join(std::initializer_list<Log> parts) {
  Log out;
  for (const Log& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(ConversationCalls, EachOperation) {
  using Fax = std::unique_ptr<TovWinFax>;
  struct Case {
    const char* name;
    std::function<void(TovWinFax&)> setup;
    // Takes the owning pointer instead of the component, so that the last case can destroy it as
    // its operation.
    std::function<void(Fax&)> act;
    bool acceptConnect;
    Log calls;
  };
  const auto queue = [](TovWinFax& f) {
    f.SetFaxNo("1");
    f.AddRecipient();
  };
  // Holds queue by reference, which is fine while both live in this test's scope.
  const auto prepare = [&](TovWinFax& f) {
    queue(f);
    f.PrepareFax();
  };
  const Case cases[] = {
      {"prepare", queue, [](Fax& f) { f->PrepareFax(); }, true, Prepared(1)},
      {"prepare again re-points the old conversation before closing it", prepare,
       [](Fax& f) { f->PrepareFax(); }, true,
       Join({{"1 link DDETerminate|CONTROL", "1 close", "1 destroy"}, Prepared(2)})},
      {"send closes both without re-pointing, TRANSMIT first",
       prepare,
       [](Fax& f) { f->SendFax(); },
       true,
       {"2 create", "2 mode 1", "2 link FAXMNG32|CONTROL", "2 open true", "1 close", "2 close",
        "1 destroy", "2 destroy"}},
      {"send without a server",
       queue,
       [](Fax& f) { f->SendFax(); },
       false,
       {"1 create", "1 mode 1", "1 link FAXMNG32|TRANSMIT", "1 open false", "1 close",
        "1 destroy"}},
      {"receive re-points, closes and frees its conversation",
       [](TovWinFax&) {},
       [](Fax& f) { f->ReceiveFaxNow(); },
       true,
       {"1 create", "1 mode 1", "1 link FAXMNG32|CONTROL", "1 open true",
        "1 execute ReceiveFaxNow|0 true", "1 link DDETerminate|CONTROL", "1 close", "1 destroy"}},
      {"receive without a server",
       [](TovWinFax&) {},
       [](Fax& f) { f->ReceiveFaxNow(); },
       false,
       {"1 create", "1 mode 1", "1 link FAXMNG32|CONTROL", "1 open false",
        "1 link DDETerminate|CONTROL", "1 close", "1 destroy"}},
      {"destroy closes a held TRANSMIT conversation as send does",
       prepare,
       [](Fax& f) { f.reset(); },
       true,
       {"1 close", "1 destroy"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared before the component so that it is destroyed after it, and is still there for calls
    // made while the component closes a conversation.
    testing_support::RecordedDde dde;
    // Set before the setup runs, because preparing already connects.
    dde.transport.acceptConnect = c.acceptConnect;
    auto fax = std::make_unique<TovWinFax>(nullptr);
    c.setup(*fax);
    // A position is kept instead of an iterator, which could become invalid as the log grows
    // during the operation.
    const auto before = static_cast<std::ptrdiff_t>(dde.recorder.log.size());
    c.act(fax);
    // Only the operation's own calls; the numbering goes on from the setup's.
    EXPECT_EQ(Log(dde.recorder.log.begin() + before, dde.recorder.log.end()), c.calls);
  }
}

}  // namespace
