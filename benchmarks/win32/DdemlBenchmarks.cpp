// The DDEML job against a bare DDEML client making the same pokes, both to winfaxsim.exe.
#include "DdemlBenchmarks.h"

#include <windows.h>
// after windows.h, which it needs
#include <ddeml.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <faxbridge/OvWinFax.h>
#include <vcl/DdeMan.h>
#include <vcl/win32/DdemlTransport.h>

#include "MiniBenchmark.h"
#include "SampleRecipients.h"

namespace bench {
namespace {

// One call a job makes on its transport, in order.
struct DdeCall {
  enum class Kind { Connect, Poke, Execute, Disconnect } kind;
  // Ties a call to its conversation; RecordingTransport numbers them from 1 in the order they are
  // opened.
  int conv = 0;
  std::string first;   // service, item or command
  std::string second;  // topic or text
};

// Writes down the calls of a job, acknowledging every one.
class RecordingTransport final : public vcl::TDdeTransport {
 public:
  // Keeps a reference, as do its channels, so the vector must outlive them all.
  explicit RecordingTransport(std::vector<DdeCall>& calls) : calls_(calls) {}
  std::unique_ptr<vcl::TDdeChannel> Connect(const vcl::AnsiString& service,
                                            const vcl::AnsiString& topic) override {
    const int conv = ++convs_;
    calls_.push_back({DdeCall::Kind::Connect, conv, service, topic});
    return std::make_unique<Channel>(calls_, conv);
  }

 private:
  struct Channel final : vcl::TDdeChannel {
    Channel(std::vector<DdeCall>& into, int id) : calls(into), conv(id) {}
    // A channel dropped without Disconnect still ends its conversation, so the ending is written
    // down here. After an explicit Disconnect, ended prevents a second entry.
    ~Channel() override {
      if (!ended) calls.push_back({DdeCall::Kind::Disconnect, conv, {}, {}});
    }
    bool Poke(const vcl::AnsiString& item, const vcl::AnsiString& text) override {
      calls.push_back({DdeCall::Kind::Poke, conv, item, text});
      return true;
    }
    bool Execute(const vcl::AnsiString& command) override {
      calls.push_back({DdeCall::Kind::Execute, conv, command, {}});
      return true;
    }
    void Disconnect() override {
      calls.push_back({DdeCall::Kind::Disconnect, conv, {}, {}});
      ended = true;
    }
    std::vector<DdeCall>& calls;
    int conv;
    bool ended = false;
  };
  std::vector<DdeCall>& calls_;
  int convs_ = 0;
};

// Shared by the recorded job and the timed one, so both carry the same records, cover page and
// text.
void QueueJob(faxbridge::TovWinFax& fax, int n) {
  QueueRecipients(fax, n);
  fax.SetCoverPage("cover.cvp");
  fax.CoverPageText()->Add("Quarterly figures attached.");
}

// The calls the component makes for a job of n records.
std::vector<DdeCall> CallsOfJob(int n) {
  // The recorder is installed only for this one job and taken out before the result is checked, so
  // no pointer to a local object stays behind.
  std::vector<DdeCall> calls;
  RecordingTransport recorder(calls);
  vcl::SetDdeTransport(&recorder);
  faxbridge::TovWinFax fax(nullptr);
  QueueJob(fax, n);
  // SendFax returns true when the job failed.
  const bool failed = fax.SendFax();
  vcl::SetDdeTransport(nullptr);
  if (failed) Fail("the job failed on a transport that accepts everything");
  return calls;
}

// DDEML insists on a callback, but this client takes its results from the return value of each
// transaction.
HDDEDATA CALLBACK IgnoreCallback(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR) {
  return nullptr;
}

// The least a DDEML client does for the same calls: one instance, a string handle per name,
// each poke and execute synchronous.
class BareClient {
 public:
  BareClient() {
    if (DdeInitializeA(&instance_, IgnoreCallback, APPCMD_CLIENTONLY, 0) != DMLERR_NO_ERROR)
      Fail("DdeInitialize failed");
  }
  ~BareClient() {
    // The handles belong to the instance, so they are freed before it is closed.
    for (auto& [name, handle] : names_) DdeFreeStringHandle(instance_, handle);
    DdeUninitialize(instance_);
  }
  BareClient(const BareClient&) = delete;
  BareClient& operator=(const BareClient&) = delete;

  void Replay(const std::vector<DdeCall>& calls) {
    // Maps recorded conversation numbers to live handles. It starts empty for each replay, so the
    // calls must open a conversation before using it; at() throws otherwise.
    std::map<int, HCONV> convs;
    // The same timeout setting as the vcl side, read once per replay.
    const DWORD timeout = vcl::DdeTimeout();
    for (const DdeCall& call : calls) {
      switch (call.kind) {
        case DdeCall::Kind::Connect: {
          HCONV conv = DdeConnect(instance_, Name(call.first), Name(call.second), nullptr);
          if (conv == nullptr) Fail("DdeConnect failed: " + call.second);
          convs[call.conv] = conv;
          break;
        }
        case DdeCall::Kind::Poke: {
          DWORD result = 0;
          auto* bytes = reinterpret_cast<LPBYTE>(const_cast<char*>(call.second.c_str()));
          // The length includes the closing zero byte that CF_TEXT data ends with: a text of 107
          // characters is sent as 108 bytes.
          if (DdeClientTransaction(bytes, static_cast<DWORD>(call.second.size() + 1),
                                   convs.at(call.conv), Name(call.first), CF_TEXT, XTYP_POKE,
                                   timeout, &result) == nullptr)
            Fail("a poke was refused");
          break;
        }
        case DdeCall::Kind::Execute: {
          DWORD result = 0;
          auto* bytes = reinterpret_cast<LPBYTE>(const_cast<char*>(call.first.c_str()));
          // An execute has no item and no format; the command itself travels as the data, again
          // with its zero byte.
          if (DdeClientTransaction(bytes, static_cast<DWORD>(call.first.size() + 1),
                                   convs.at(call.conv), nullptr, 0, XTYP_EXECUTE, timeout,
                                   &result) == nullptr)
            Fail("an execute was refused");
          break;
        }
        case DdeCall::Kind::Disconnect:
          DdeDisconnect(convs.at(call.conv));
          convs.erase(call.conv);
          break;
      }
    }
  }

 private:
  // Creates a handle the first time a name is seen and reuses it from then on, so later pokes to
  // the same item cost only a map lookup.
  HSZ Name(const std::string& name) {
    auto found = names_.find(name);
    if (found != names_.end()) return found->second;
    HSZ handle = DdeCreateStringHandleA(instance_, name.c_str(), CP_WINANSI);
    if (handle == nullptr) Fail("DdeCreateStringHandle failed");
    return names_[name] = handle;
  }

  DWORD instance_ = 0;
  std::map<std::string, HSZ> names_;
};

}  // namespace

// Registers two cases for each job size: the component over the real DDEML transport, and the bare
// client replaying the calls recorded from an equal job. The difference between them is what the
// component and its transport add.
void RegisterDdemlCases() {
  for (int n : {1000, 10000}) {
    RegisterCase("BM_DdemlJob/" + std::to_string(n), [n](int iterations) {
      Clock::duration took{};
      vcl::SetDdeTransport(&vcl::win32::DdemlTransport());
      for (int i = 0; i < iterations; ++i) {
        faxbridge::TovWinFax fax(nullptr);
        QueueJob(fax, n);
        // The clock runs around SendFax alone; building and queueing the job stay outside.
        const auto start = Clock::now();
        const bool failed = fax.SendFax();
        took += Clock::now() - start;
        if (failed) Fail("the job failed");
      }
      vcl::SetDdeTransport(nullptr);
      return took;
    });
    RegisterCase("BM_BareDdemlClient/" + std::to_string(n),
                 [n, calls = std::vector<DdeCall>()](int iterations) mutable {
                   // Recorded on the first run and kept in the closure, which is why the lambda is
                   // mutable. This happens before the clock starts.
                   if (calls.empty()) calls = CallsOfJob(n);
                   // Both job sizes run this same lambda, so they share one client with its name
                   // handles. Connecting to DDEML is not timed, but creating a name's handle on
                   // first use is.
                   static BareClient client;
                   const auto start = Clock::now();
                   for (int i = 0; i < iterations; ++i) client.Replay(calls);
                   return Clock::now() - start;
                 });
  }
}

}  // namespace bench
