// The in-process DDE broker: synchronous, byte-exact delivery, one server per name, conversations
// that die with their server.
#include <gtest/gtest.h>

#include <vcl/headless/DdeBroker.h>

namespace {

// Logs what reaches it and accepts what it is told to.
class ScriptedServer : public vcl::TDdeServer {
 public:
  // Logs before it answers, so a refused connection leaves a line too.
  bool Connect(vcl::TDdeConvId conv, vcl::TDdeClientId client, const vcl::AnsiString& service,
               const vcl::AnsiString& topic) override {
    log.push_back("connect " + std::to_string(conv) + " " + std::to_string(client) + " " + service +
                  "|" + topic);
    return topic != "REFUSED";
  }
  // The text goes into the log unaltered, which lets a test compare it byte for byte. Only the
  // exact text "no" is refused.
  bool Poke(vcl::TDdeConvId conv, const vcl::AnsiString& item,
            const vcl::AnsiString& text) override {
    log.push_back("poke " + std::to_string(conv) + " " + item + "|" + text);
    return text != "no";
  }
  bool Execute(vcl::TDdeConvId conv, const vcl::AnsiString& command) override {
    log.push_back("execute " + std::to_string(conv) + " " + command);
    return true;
  }
  void Disconnect(vcl::TDdeConvId conv) override {
    log.push_back("disconnect " + std::to_string(conv));
  }
  std::vector<std::string> log;
};

using Log = std::vector<std::string>;

TEST(DdeBroker, DeliversCallsSynchronouslyAndByteExact) {
  vcl::TDdeBroker broker;
  ScriptedServer server;
  broker.RegisterService("FAXMNG32", server);
  // The length is given because of the zero inside: read as a C string, the text would stop after
  // 10 bytes instead of 15.
  const vcl::AnsiString bytes("\x80\xFF M\xFCller \0 end", 15);
  {
    // The lower-case name finds the server registered in capitals, and the server is told the name
    // as the client wrote it. The conversation ends with this block, which puts "disconnect 1" in
    // the log before the next connect.
    auto conv = broker.Transport().Connect("faxmng32", "TRANSMIT");
    ASSERT_NE(conv, nullptr);
    EXPECT_TRUE(conv->Poke("sendfax", bytes));
    EXPECT_FALSE(conv->Poke("sendfax", "no"));
    EXPECT_TRUE(conv->Execute("ReceiveFaxNow"));
  }
  // The refused attempt uses up conversation number 2 but gets no disconnect, as it never became a
  // conversation.
  EXPECT_EQ(broker.Transport().Connect("FAXMNG32", "REFUSED"), nullptr);
  // No server has this name, so nothing is logged and no number is used: the next conversation is
  // 3.
  EXPECT_EQ(broker.Transport().Connect("OTHER", "TRANSMIT"), nullptr);
  // Client 7 shows up in the log where the plain Transport() gives client 1. The variable keeps
  // the conversation open, so no "disconnect 3" is logged before the comparison.
  auto other = broker.ClientTransport(7)->Connect("FAXMNG32", "CONTROL");
  EXPECT_EQ(server.log, (Log{"connect 1 1 faxmng32|TRANSMIT", "poke 1 sendfax|" + bytes,
                             "poke 1 sendfax|no", "execute 1 ReceiveFaxNow", "disconnect 1",
                             "connect 2 1 FAXMNG32|REFUSED", "connect 3 7 FAXMNG32|CONTROL"}));
}

TEST(DdeBroker, OneServerPerNameAndDeadConversationsAfterItLeaves) {
  vcl::TDdeBroker broker;
  ScriptedServer server, second;
  broker.RegisterService("FAXMNG32", server);
  // Names clash whatever their case. The failed call leaves the first server in place, as the
  // connect below reaches it.
  EXPECT_THROW(broker.RegisterService("faxmng32", second), vcl::EDdeError);
  auto conv = broker.Transport().Connect("FAXMNG32", "TRANSMIT");
  ASSERT_NE(conv, nullptr);
  // The conversation is still open here. Its object stays usable, but its calls now return false
  // and no longer reach the server.
  broker.UnregisterService("FAXMNG32");
  EXPECT_FALSE(conv->Poke("sendfax", "x"));
  EXPECT_FALSE(conv->Execute("x"));
  // Ending a conversation whose server has left must not call that server, so the log below holds
  // the connect alone.
  conv.reset();
  EXPECT_EQ(server.log, (Log{"connect 1 1 FAXMNG32|TRANSMIT"}));
  broker.RegisterService("FAXMNG32", second);  // the name is free again
  EXPECT_NE(broker.Transport().Connect("FAXMNG32", "CONTROL"), nullptr);
}

}  // namespace
