// The stand-in's own rules: command syntax, topics and items, and when a job is handed over.
#include <sstream>

#include <gtest/gtest.h>

#include <winfaxsim/Command.h>
#include <winfaxsim/WinFaxSim.h>

#include <filesystem>

namespace {

TEST(WinFaxSimCommands, Syntax) {
  struct Case {
    std::string text;
    bool valid;
  };
  const Case cases[] = {
      {"recipient(\"555\",,,,,,,,\"Fax\")", true},
      {"recipient(\"555\",\"18:30\",\"03/14/24\",\"A, (B)\",\"C\",\"D\",\"E\",\"F\",\"BFT\")",
       true},
      {"recipient(\"555\",,,,,,,,\"fax\")", false},
      {"recipient(\"555\",,,,,,,\"Fax\")", false},
      {"recipient(\"555\",,,,,,,,,\"Fax\")", false},
      {"recipient(\"555\",,,,,,,,\"Fax\") ", false},
      {"recipient(555,,,,,,,,\"Fax\")", false},
      {"recipient(\"5\"5\",,,,,,,,\"Fax\")", false},
      {"attach(\"C:\\x.doc\")", true},
      {"attach(\"a\"b\")", false},
      {"attach()", false},
      {"setcoverpage(\"c.cvp\")", true},
      {"fillcoverpage(\"A\r\nB\r\n\")", true},
      {"resolution(\"HIGH\")", true},
      {"resolution(\"LOW\")", true},
      {"resolution(\"MEDIUM\")", false},
      {"showsendscreen(\"1\")", true},
      {"showsendscreen(\"2\")", false},
      {"SendFaxUI", true},
      {"SendFaxUI()", false},
      {"ReceiveFaxNow", false},
      {"", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(winfaxsim::ParseCommand(c.text).has_value(), c.valid) << c.text;
}

TEST(WinFaxSimRules, TopicsItemsAndMacro) {
  std::ostringstream out;
  winfaxsim::WinFaxSim sim(out, {});
  EXPECT_FALSE(sim.Connect(1, 1, "FAXMNG32", "OTHER"));
  EXPECT_TRUE(sim.Connect(2, 1, "FAXMNG32", "transmit"));
  EXPECT_TRUE(sim.Connect(3, 1, "FAXMNG32", "CONTROL"));
  EXPECT_FALSE(sim.Poke(2, "other", "SendFaxUI"));
  EXPECT_FALSE(sim.Poke(3, "sendfax", "SendFaxUI"));  // commands go to TRANSMIT
  EXPECT_FALSE(sim.Execute(2, "ReceiveFaxNow"));      // the macro goes to CONTROL
  EXPECT_FALSE(sim.Execute(3, "SendFaxUI"));
  EXPECT_TRUE(sim.Execute(3, "ReceiveFaxNow"));
  EXPECT_FALSE(sim.Poke(9, "sendfax", "SendFaxUI"));  // no such conversation
}

// A job is handed over only when its TRANSMIT conversation ends while a CONTROL conversation of
// the same client is open; the CONTROL conversation of another client does not count.
TEST(WinFaxSimRules, HandOverNeedsTheSameClientsControl) {
  struct Case {
    const char* name;
    winfaxsim::ClientId controlClient;  // 0: no CONTROL conversation
    bool refusedPoke;
    bool handedOver;
  };
  const Case cases[] = {
      {"same client", 1, false, true},
      {"another client's CONTROL", 2, false, false},
      {"no CONTROL", 0, false, false},
      {"a refused poke", 1, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ostringstream out;
    winfaxsim::WinFaxSim sim(out, std::filesystem::temp_directory_path() / "faxbridge-sim-rules");
    sim.Connect(1, 1, "FAXMNG32", "TRANSMIT");
    sim.Poke(1, "sendfax", "recipient(\"1\",,,,,,,,\"Fax\")");
    if (c.refusedPoke) sim.Poke(1, "sendfax", "bogus");
    if (c.controlClient != 0) sim.Connect(2, c.controlClient, "FAXMNG32", "CONTROL");
    sim.Disconnect(1);
    EXPECT_EQ(sim.JobsHandedOver(), c.handedOver ? 1u : 0u);
    if (c.controlClient != 0) sim.Disconnect(2);
    EXPECT_EQ(sim.OpenConversations(), 0u);
    std::filesystem::remove_all(sim.JobOutbox().Folder());
  }
}

}  // namespace
