// winfaxsim.exe reads each poke and execute as DDEML carries it: the text and exactly one
// terminating zero. A bare DDEML client sends it raw bytes.
#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SimulatedWinFax.h"
#include "WinFaxSimProcess.h"

namespace {

using namespace testing_support::transcript;
using std::string_literals::operator""s;
using testing_support::WinFaxSimProcess;

// DdeInitialize requires a callback, but this client has no use for one: its transactions are
// synchronous and return their answer directly.
HDDEDATA CALLBACK IgnoreEverything(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR) {
  return nullptr;
}

// A DDEML client of its own: connects, sends bytes exactly as given and reports the server's
// acknowledgement.
class RawDdeClient {
 public:
  RawDdeClient() {
    DdeInitializeA(&instance_, IgnoreEverything, APPCLASS_STANDARD | APPCMD_CLIENTONLY, 0);
  }
  // Conversations belong to the DDEML instance, so they are ended before it is. They close in the
  // order they were opened.
  ~RawDdeClient() {
    for (HCONV conv : conversations_) DdeDisconnect(conv);
    DdeUninitialize(instance_);
  }
  // A copy would disconnect the same conversations and release the same instance twice.
  RawDdeClient(const RawDdeClient&) = delete;
  RawDdeClient& operator=(const RawDdeClient&) = delete;

  HCONV Connect(const char* topic) {
    HSZ service = Name("FAXMNG32");
    HSZ topicName = Name(topic);
    HCONV conv = DdeConnect(instance_, service, topicName, nullptr);
    // The names are needed only for the connect call, so they are freed whether or not it
    // succeeded.
    DdeFreeStringHandle(instance_, service);
    DdeFreeStringHandle(instance_, topicName);
    if (conv != nullptr) conversations_.push_back(conv);
    return conv;
  }
  bool Poke(HCONV conv, const std::string& bytes) {
    HSZ item = Name("sendfax");
    const bool acknowledged = Send(conv, bytes, item, CF_TEXT, XTYP_POKE);
    DdeFreeStringHandle(instance_, item);
    return acknowledged;
  }
  bool Execute(HCONV conv, const std::string& bytes) {
    // An execute has no item and no clipboard format: the command itself is the data.
    return Send(conv, bytes, nullptr, 0, XTYP_EXECUTE);
  }

 private:
  HSZ Name(const char* text) { return DdeCreateStringHandleA(instance_, text, CP_WINANSI); }
  bool Send(HCONV conv, const std::string& bytes, HSZ item, UINT format, UINT type) {
    // The call takes a pointer to non-const bytes, hence the copy. Its length is data.size(),
    // which leaves out the zero std::string keeps after its text, so a terminator is sent only if
    // the caller put one in.
    std::string data = bytes;
    DWORD result = 0;
    const HDDEDATA answer =
        DdeClientTransaction(reinterpret_cast<LPBYTE>(data.data()), static_cast<DWORD>(data.size()),
                             conv, item, format, type, 5000, &result);
    // An answer alone is not acceptance: the server may reply with DDE_FACK clear.
    return answer != nullptr && (result & DDE_FACK) != 0;
  }

  // Must be 0 before DdeInitialize, which would otherwise take it for an existing instance to
  // reinitialize.
  DWORD instance_ = 0;
  std::vector<HCONV> conversations_;
};

TEST(WinFaxSimWire, EachTextArrivesWithExactlyOneTerminatingZero) {
  const std::string record = "recipient(\"1\",,,,,,,,\"Fax\")";
  WinFaxSimProcess sim;
  ASSERT_TRUE(sim.Started());
  {
    RawDdeClient client;
    HCONV transmit = client.Connect("TRANSMIT");
    HCONV control = client.Connect("CONTROL");
    ASSERT_NE(transmit, nullptr);
    ASSERT_NE(control, nullptr);
    // The s suffix keeps the zero as a real character; as a plain literal, "\0" would append
    // nothing.
    EXPECT_TRUE(client.Poke(transmit, record + "\0"s));
    EXPECT_FALSE(client.Poke(transmit, record));
    // The last zero is the terminator, which makes the one before it the fault.
    EXPECT_FALSE(client.Poke(transmit, "resolution(\"LOW\")\0\0"s));
    EXPECT_FALSE(client.Poke(transmit, "resol\0ution(\"LOW\")\0"s));
    EXPECT_TRUE(client.Execute(control, "ReceiveFaxNow\0"s));
    EXPECT_FALSE(client.Execute(control, "ReceiveFaxNow"));
    EXPECT_FALSE(client.Execute(control, "Receive\0FaxNow\0"s));
  }
  ASSERT_TRUE(sim.Stop());
  const std::vector<std::string> seen = sim.Transcript();
  ASSERT_GE(seen.size(), 9u);
  // Skips the two connect lines, then takes the seven transactions at positions 2 to 8, which is
  // why nine lines are required. TRANSMIT connected first and is 1, CONTROL is 2.
  EXPECT_EQ(std::vector<std::string>(seen.begin() + 2, seen.begin() + 9),
            (std::vector<std::string>{
                Poke(1, record), WithFault(Poke(1, record, false), "no terminating zero"),
                WithFault(Poke(1, "resolution(\"LOW\")\0\0"s, false), "a zero before the end"),
                WithFault(Poke(1, "resol\0ution(\"LOW\")\0"s, false), "a zero before the end"),
                Execute(2, "ReceiveFaxNow"),
                WithFault(Execute(2, "ReceiveFaxNow", false), "no terminating zero"),
                WithFault(Execute(2, "Receive\0FaxNow\0"s, false), "a zero before the end")}));
  // One record was accepted, but a conversation that also had pokes refused must not produce a
  // job.
  EXPECT_TRUE(sim.OutboxFiles().empty());
}

}  // namespace
