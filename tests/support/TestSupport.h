// Seams the tests install: a fixed clock, recorded dialogs, a recording DDE transport.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <vcl/Classes.h>
#include <vcl/DdeMan.h>
#include <vcl/Dialogs.h>
#include <vcl/SysUtils.h>
#include <vcl/headless/Dialogs.h>

namespace testing_support {

// The strings of a list, in order.
inline std::vector<std::string> Lines(const vcl::TStrings& list) {
  std::vector<std::string> lines;
  for (int i = 0; i < list.Count(); ++i) lines.push_back(list.Strings(i));
  return lines;
}

class FixedClock : public vcl::TClock {
 public:
  explicit FixedClock(vcl::TLocalTime t) : t_(t) {}
  vcl::TLocalTime Now() const override { return t_; }

 private:
  vcl::TLocalTime t_;
};

// Fixes the clock and the date separator for the life of a scope.
class FixedToday {
 public:
  FixedToday(int year, int month, int day, const char* separator = "/")
      : clock_({year, month, day, 12, 0, 0, 0}) {
    vcl::SetClock(&clock_);
    vcl::SetDateSeparator(separator);
  }
  ~FixedToday() {
    vcl::SetClock(nullptr);
    vcl::SetDateSeparator("");
  }

 private:
  FixedClock clock_;
};

// Records the dialogs shown in a scope.
class RecordedDialogs {
 public:
  RecordedDialogs() : scope_(service_) {}
  vcl::TRecordingDialogService& operator*() { return service_; }
  vcl::TRecordingDialogService* operator->() { return &service_; }

 private:
  vcl::TRecordingDialogService service_;
  vcl::TDialogServiceScope scope_;
};

// Logs the calls made on client conversations, numbering conversations as they are created:
// "1 create" ("1 create owned" for one made with an owner), "1 mode 1",
// "1 link FAXMNG32|TRANSMIT", "1 open true", "1 poke sendfax|... true",
// "1 execute ReceiveFaxNow|0 true" (the command and the wait flag), "1 close", "1 destroy".
class ConversationRecorder : public vcl::TDdeMonitor {
 public:
  ConversationRecorder() { vcl::SetDdeMonitor(this); }
  ~ConversationRecorder() override { vcl::SetDdeMonitor(nullptr); }

  void OnCall(const vcl::TDdeClientConv& conv, Call call, const vcl::AnsiString& detail,
              bool result) override {
    if (call == Call::Create) numbers_[&conv] = ++created_;
    const std::string n = std::to_string(numbers_[&conv]) + " ";
    const std::string r = result ? " true" : " false";
    switch (call) {
      case Call::Create:
        log.push_back(n + (conv.Owner() == nullptr ? "create" : "create owned"));
        break;
      case Call::Destroy:
        log.push_back(n + "destroy");
        numbers_.erase(&conv);
        break;
      case Call::SetConnectMode:
        log.push_back(n + "mode " + detail);
        break;
      case Call::SetLink:
        log.push_back(n + "link " + detail);
        break;
      case Call::OpenLink:
        log.push_back(n + "open" + r);
        break;
      case Call::PokeData:
        log.push_back(n + "poke " + detail + r);
        break;
      case Call::ExecuteMacro:
        log.push_back(n + "execute " + detail + r);
        break;
      case Call::CloseLink:
        log.push_back(n + "close");
        break;
    }
  }

  std::vector<std::string> log;

 private:
  std::map<const vcl::TDdeClientConv*, int> numbers_;
  int created_ = 0;
};

// A transport that logs every call as text ("connect FAXMNG32|TRANSMIT", "poke sendfax|...",
// "execute ...", "disconnect") and answers as told. A call named in throwOn ("poke", "execute",
// "disconnect") throws vcl::Exception("<call> failed") once logged, as a failing platform would.
class RecordingTransport : public vcl::TDdeTransport {
 public:
  RecordingTransport() { vcl::SetDdeTransport(this); }
  ~RecordingTransport() override { vcl::SetDdeTransport(nullptr); }

  std::unique_ptr<vcl::TDdeChannel> Connect(const vcl::AnsiString& service,
                                            const vcl::AnsiString& topic) override {
    log.push_back("connect " + service + "|" + topic);
    if (!acceptConnect) return nullptr;
    return std::make_unique<Channel>(*this);
  }

  std::vector<std::string> log;
  bool acceptConnect = true;
  bool acceptPoke = true;
  bool acceptExecute = true;
  std::set<std::string> throwOn;

 private:
  void Call(const std::string& call, const std::string& detail = {}) {
    log.push_back(detail.empty() ? call : call + " " + detail);
    if (throwOn.contains(call)) throw vcl::Exception(call + " failed");
  }

  class Channel : public vcl::TDdeChannel {
   public:
    explicit Channel(RecordingTransport& t) : t_(t) {}
    ~Channel() override {
      if (!ended_) t_.log.push_back("disconnect");
    }
    bool Poke(const vcl::AnsiString& item, const vcl::AnsiString& text) override {
      t_.Call("poke", item + "|" + text);
      return t_.acceptPoke;
    }
    bool Execute(const vcl::AnsiString& command) override {
      t_.Call("execute", command);
      return t_.acceptExecute;
    }
    void Disconnect() override {
      ended_ = true;
      t_.Call("disconnect");
    }

   private:
    RecordingTransport& t_;
    bool ended_ = false;
  };
};

// What a test of conversations installs, for the life of its scope: a recording transport,
// recorded dialogs and a recorder of the conversation calls.
struct RecordedDde {
  RecordingTransport transport;
  RecordedDialogs dialogs;
  ConversationRecorder recorder;
};

}  // namespace testing_support
