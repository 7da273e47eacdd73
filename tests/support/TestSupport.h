// Seams the tests install: a fixed clock, recorded dialogs, a recording DDE transport.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <vcl/DdeMan.h>
#include <vcl/Dialogs.h>
#include <vcl/SysUtils.h>

namespace testing_support {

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

// A transport that logs every call as text ("connect FAXMNG32|TRANSMIT", "poke sendfax|...",
// "execute ...", "disconnect") and answers as told.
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

 private:
  class Channel : public vcl::TDdeChannel {
   public:
    explicit Channel(RecordingTransport& t) : t_(t) {}
    ~Channel() override { t_.log.push_back("disconnect"); }
    bool Poke(const vcl::AnsiString& item, const vcl::AnsiString& text) override {
      t_.log.push_back("poke " + item + "|" + text);
      return t_.acceptPoke;
    }
    bool Execute(const vcl::AnsiString& command) override {
      t_.log.push_back("execute " + command);
      return t_.acceptExecute;
    }

   private:
    RecordingTransport& t_;
  };
};

}  // namespace testing_support
