// TDdeClientConv over a recording transport: when it links, what monitors see, refusals, bytes.
#include <gtest/gtest.h>

#include <vcl/DdeMan.h>

#include "TestSupport.h"

namespace {

using Log = std::vector<std::string>;

TEST(DdeClientConv, ManualModeLinksOnlyOnOpenLink) {
  testing_support::RecordedDde dde;
  {
    vcl::TDdeClientConv conv(nullptr);
    // Must come before SetLink, which in the default mode would connect at once.
    conv.SetConnectMode(vcl::TDataMode::ddeManual);
    // False means not linked, yet the names are kept: OpenLink below connects with them.
    EXPECT_FALSE(conv.SetLink("FAXMNG32", "TRANSMIT"));
    EXPECT_TRUE(dde.transport.log.empty());
    EXPECT_TRUE(conv.OpenLink());
    EXPECT_TRUE(conv.PokeData("sendfax", "resolution(\"HIGH\")"));
    // A linked conversation only records new names; its link stays.
    conv.SetLink("DDETerminate", "CONTROL");
    EXPECT_TRUE(conv.Linked());
    // The new name is reported although the open link still goes to FAXMNG32, and the log shows no
    // second connect.
    EXPECT_EQ(conv.DdeService(), "DDETerminate");
    conv.CloseLink();
    EXPECT_FALSE(conv.Linked());
    // Closing again does nothing. The block then destroys the conversation before the log is
    // compared, so a second disconnect from either step would show.
    conv.CloseLink();
  }
  EXPECT_EQ(dde.transport.log,
            (Log{"connect FAXMNG32|TRANSMIT", "poke sendfax|resolution(\"HIGH\")", "disconnect"}));
}

TEST(DdeClientConv, AutomaticModeLinksOnSetLink) {
  testing_support::RecordedDde dde;
  vcl::TDdeClientConv conv(nullptr);
  // No mode is set, so this also pins automatic as the default. The result tells whether the link
  // was made.
  EXPECT_TRUE(conv.SetLink("FAXMNG32", "CONTROL"));
  EXPECT_TRUE(conv.ExecuteMacro("ReceiveFaxNow", false));
  EXPECT_EQ(dde.transport.log, (Log{"connect FAXMNG32|CONTROL", "execute ReceiveFaxNow"}));
}

// The recorder must exist before the conversation, whose creation is the first event logged. The
// wait flag is the digit after the bar: "A|1" for true, "B|0" for false.
TEST(DdeClientConv, MonitorsSeeTheWaitFlag) {
  testing_support::RecordedDde dde;
  vcl::TDdeClientConv conv(nullptr);
  conv.SetLink("FAXMNG32", "CONTROL");
  conv.ExecuteMacro("A", true);
  conv.ExecuteMacro("B", false);
  EXPECT_EQ(dde.recorder.log, (Log{"1 create", "1 link FAXMNG32|CONTROL", "1 open true",
                                   "1 execute A|1 true", "1 execute B|0 true"}));
}

TEST(DdeClientConv, RefusalsAndUnlinkedCallsAreFalse) {
  testing_support::RecordedDde dde;
  vcl::TDdeClientConv conv(nullptr);
  conv.SetConnectMode(vcl::TDataMode::ddeManual);
  EXPECT_FALSE(conv.OpenLink());  // no service yet: nothing is asked
  // Without a link both calls fail before reaching the transport, which is why its log is still
  // empty below.
  EXPECT_FALSE(conv.PokeData("sendfax", "x"));
  EXPECT_FALSE(conv.ExecuteMacro("ReceiveFaxNow", false));
  conv.CloseLink();  // never linked: harmless
  EXPECT_TRUE(dde.transport.log.empty());

  // The transport now refuses. In manual mode SetLink only stores the names, so the refusal shows
  // up in OpenLink.
  dde.transport.acceptConnect = false;
  conv.SetLink("FAXMNG32", "TRANSMIT");
  EXPECT_FALSE(conv.OpenLink());
  dde.transport.acceptConnect = true;
  dde.transport.acceptPoke = false;
  dde.transport.acceptExecute = false;
  // The same conversation links on a second try without a new SetLink. This has to succeed, or the
  // two false results below would come from the missing link instead of the refusals.
  ASSERT_TRUE(conv.OpenLink());
  EXPECT_FALSE(conv.PokeData("sendfax", "x"));
  EXPECT_FALSE(conv.ExecuteMacro("ReceiveFaxNow", false));
}

TEST(DdeClientConv, BytesPassUnchanged) {
  testing_support::RecordedDde dde;
  vcl::TDdeClientConv conv(nullptr);
  conv.SetLink("FAXMNG32", "TRANSMIT");
  // Quotes, line ends and bytes from 0x80 up must arrive without escaping or conversion.
  const vcl::AnsiString text = "fillcoverpage(\"M\xFCller\r\n\x80\xFF\r\n\")";
  conv.PokeData("sendfax", text);
  // Looks at the last entry, since the connect is logged first.
  EXPECT_EQ(dde.transport.log.back(), "poke sendfax|" + text);
}

}  // namespace
