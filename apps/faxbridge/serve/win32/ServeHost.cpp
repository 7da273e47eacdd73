// serve's host on Windows: the outbox locked, the DDE service and the delivery loop wired
// together, the window or the console, and the thread's message loop until a stop.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <exception>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <delivery/DeliveryLoop.h>
#include <delivery/HylafaxForwarder.h>
#include <delivery/OutboxQueue.h>
#include <winfax/OutboxLock.h>
#include <winfax/Service.h>
#include <winfax/win32/DdemlServer.h>

#include "CallAnswerer.h"
#include "Commands.h"
#include "EventLog.h"
#include "FailureReports.h"
#include "JobDocuments.h"
#include "ReceivedFaxLister.h"
#include "ReportingQueue.h"
#include "ServeSetup.h"
#include "ServeWindow.h"

namespace faxbridge_cli {

namespace {

constexpr const char* kPrefix = "faxbridge serve";
// ReceiveFaxNow is answered by then, within the 5 s a host waits by default.
constexpr std::chrono::milliseconds kAnswerDeadline{4000};

DWORD g_main_thread = 0;
HANDLE g_stopped = nullptr;  // set once the server and the loop have ended

// Ctrl+C, Ctrl+Break, the console closed, log-off, shutdown: the main thread is asked to stop.
// The process ends when this returns for the last three, so it waits for the stop first.
BOOL WINAPI OnConsoleControl(DWORD event) {
  PostThreadMessageA(g_main_thread, WM_QUIT, 0, 0);
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
    WaitForSingleObject(g_stopped, 4000);
  return TRUE;
}

std::string Recipients(const winfax::FaxJob& job) {
  const std::size_t n = job.recipients.size();
  return std::to_string(n) + (n == 1 ? " recipient" : " recipients");
}

// A received fax as the window shows it.
ServeWindow::ReceivedLine Line(const hylafax::ReceivedFax& fax) {
  return {fax.File, fax.Sender, std::to_string(fax.Pages), fax.Received,
          fax.Receiving ? "still arriving" : fax.Error};
}

// The outbox locked for this serve; nullptr, reported, when it cannot be. `status` is then the
// exit status: 0 when a running serve's window was brought forward instead.
std::unique_ptr<winfax::OutboxLock> LockOutbox(const ServeSetup& s, EventLog& log,
                                               FailureReports& failures, int& status) {
  status = kExitStepFailed;
  try {
    return std::make_unique<winfax::OutboxLock>(s.outbox);
  } catch (const winfax::OutboxInUseError& e) {
    // Started again, at logon or by hand, while one serves: that one goes on taking the jobs.
    if (!s.console && ServeWindow::BringForward(s.outbox)) {
      log.Write("another faxbridge serve is running on the outbox " + s.outbox +
                "; its window is brought forward and this one ends");
      status = kExitDone;
      return nullptr;
    }
    failures.Report(std::string("cannot serve: ") + e.what() +
                    ": another faxbridge serve is running on it already and goes on taking the "
                    "hosts' jobs; this one ends");
  } catch (const std::exception& e) {
    failures.Report(std::string("cannot serve: ") + e.what());
  }
  return nullptr;
}

// The DDE service, the delivery loop and the call answerer over one locked outbox.
class Host {
 public:
  Host(const ServeSetup& s, EventLog& log, FailureReports& failures)
      : s_(s),
        log_(log),
        failures_(failures),
        queue_(s.outbox),
        reporting_(queue_, log, failures, s.address.ToString()),
        transcript_(nullptr),
        service_(transcript_, s.outbox),
        server_(service_, kPrefix),
        answering_("ReceiveFaxNow: modem " + s.answerModem + " of " + s.address.ToString() +
                   " asked to answer a call"),
        answerer_([this](CallAnswerer::Clock::time_point deadline) { Answer(deadline); },
                  kAnswerDeadline,
                  [this](winfax::ConvId conv, bool accepted, const std::string& reason) {
                    Decided(conv, accepted, reason);
                  },
                  [this](winfax::ConvId) {
                    log_.Write(answering_ + ", after the host had been told the macro was refused");
                  }) {
    if (s.forwarding) {
      forwarder_ = std::make_unique<delivery::HylafaxForwarder>(queue_, s.address, s.login);
      loop_ = std::make_unique<delivery::DeliveryLoop>(
          reporting_, *forwarder_, [this](const std::string& line) { log_.Write(line); });
    }
    // What the host is told was accepted is on the disk: the job is stored before its last poke
    // is answered, and a job the outbox cannot keep fails the host's SendFax.
    service_.SetStoreBeforeAnswering(true);
    service_.SetJobObservers([this](winfax::ConvId, const winfax::FaxJob& job,
                                    const std::string& file) { Taken(job, file); },
                             [this](winfax::ConvId, const std::string& reason) {
                               failures_.Report("a job was not taken: " + reason);
                             },
                             [this](winfax::ConvId, const std::string& reason) {
                               failures_.Report("a job could not be kept in the outbox: " + reason);
                             });
    // A job is taken only when it could be delivered, its attachment copied into the outbox;
    // the host's poke is refused otherwise, and it shows its box.
    service_.SetJobCheck(
        [this](winfax::FaxJob& job) {
          const std::string reason = KeepJobDocuments(job, s_.outbox, std::time(nullptr));
          if (!reason.empty()) failures_.Report("a job was refused: " + reason);
          return reason;
        },
        [this](const winfax::FaxJob& job) { DropJobDocuments(job, s_.outbox); });
    service_.SetMacroHandler([this](winfax::ConvId conv, const std::string& macro) {
      if (s_.answerModem.empty()) {
        log_.Write(macro + " refused: " +
                   (s_.forwarding ? "no --answer-modem and --admin-password-file given"
                                  : "no HylaFAX server given (--hylafax), nor --answer-modem"));
        return winfax::MacroAnswer::Refused;
      }
      answerer_.Request(conv);
      return winfax::MacroAnswer::Later;
    });
  }

  // Serves until the thread's quit message; the exit status.
  int Run() {
    if (!server_.Start()) {
      failures_.Report("cannot register the DDE service FAXMNG32");
      return kExitStepFailed;
    }
    if (!s_.console) OpenWindow();
    log_.Write(std::string("serving FAXMNG32 (TRANSMIT, CONTROL), the outbox ") + s_.outbox +
               (s_.forwarding ? ", delivering to the HylaFAX server " + s_.address.ToString()
                              : ", keeping the jobs there (no --hylafax)") +
               (!window_             ? ""
                : window_->HasIcon() ? "; its window opens from the notification area's icon"
                                     : "; there is no notification area: its window opens when "
                                       "serve is started again on the outbox"));
    if (loop_) loop_->Start();
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
      if (window_ && window_->UsedDialogKey(msg)) continue;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    server_.Stop();
    if (loop_) loop_->Stop();
    lister_.reset();
    reporting_.SetWindow(nullptr);
    failures_.SetWindow(nullptr);
    window_.reset();
    return kExitDone;
  }

 private:
  void OpenWindow() {
    window_ = std::make_unique<ServeWindow>(s_.outbox, !s_.answerModem.empty());
    window_->SetServerState(s_.forwarding
                                ? s_.address.ToString() + ": not asked yet"
                                : "none given (--hylafax): the jobs are kept in the outbox");
    reporting_.SetWindow(window_.get());
    failures_.SetWindow(window_.get());
    if (!s_.answerModem.empty())
      lister_ = std::make_unique<ReceivedFaxLister>(
          s_.address, s_.login,
          [window = window_.get()](std::vector<hylafax::ReceivedFax> faxes,
                                   const std::string& error) {
            std::vector<ServeWindow::ReceivedLine> lines;
            for (const auto& fax : faxes) lines.push_back(Line(fax));
            window->SetReceived(std::move(lines), error);
          });
    if (lister_) window_->SetOnShown([lister = lister_.get()] { lister->Wake(); });
  }

  void Taken(const winfax::FaxJob& job, const std::string& file) {
    log_.Write(file + ": taken, " + Recipients(job) +
               (loop_ ? "" : "; kept in the outbox (no --hylafax)"));
    if (loop_) loop_->Wake();
    if (window_) window_->OutboxChanged();
  }

  // ReceiveFaxNow: the server asked on the answerer's thread, the host held meanwhile.
  void Answer(CallAnswerer::Clock::time_point deadline) {
    const auto inTime = [deadline] {
      if (CallAnswerer::Clock::now() >= deadline)
        throw std::runtime_error("the HylaFAX server was too slow");
    };
    // The answerer's deadline decides, and says so ("did not answer within 4 s"); the client's
    // own limit is only a bound on the thread, a little later.
    hylafax::ClientOptions clientOptions;
    clientOptions.Timeout = kAnswerDeadline + std::chrono::seconds(2);
    hylafax::Client client(s_.address, s_.login, clientOptions);
    inTime();
    client.Admin(s_.adminPassword);
    inTime();
    client.Answer(s_.answerModem);
  }

  void Decided(winfax::ConvId conv, bool accepted, const std::string& reason) {
    if (accepted)
      log_.Write(answering_);
    else
      failures_.Report("ReceiveFaxNow refused: " + reason);
    server_.Decide(conv, accepted);
    if (accepted && lister_) lister_->Wake();
  }

  const ServeSetup& s_;
  EventLog& log_;
  FailureReports& failures_;
  delivery::OutboxQueue queue_;
  ReportingQueue reporting_;
  std::unique_ptr<delivery::HylafaxForwarder> forwarder_;
  std::unique_ptr<delivery::DeliveryLoop> loop_;
  std::ostream transcript_;  // none: serve logs what becomes of each job instead
  winfax::Service service_;
  winfax::DdemlServer server_;
  std::string answering_;
  CallAnswerer answerer_;
  std::unique_ptr<ServeWindow> window_;
  std::unique_ptr<ReceivedFaxLister> lister_;
};

// Run at logon, a console program gets a console window of its own: with serve's own window
// that one is hidden. A console shared with the shell that started serve stays.
void HideOwnConsole() {
  DWORD processes[2];
  if (GetConsoleWindow() != nullptr && GetConsoleProcessList(processes, 2) == 1)
    ShowWindow(GetConsoleWindow(), SW_HIDE);
}

}  // namespace

int Serve(const ServeSetup& s) {
  EventLog log(kPrefix);
  if (!s.logFile.empty()) {
    try {
      log.OpenFile(s.logFile);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s: %s\n", kPrefix, e.what());
      return kExitStepFailed;
    }
  }
  FailureReports failures(log, s.eventLog);
  int status = kExitDone;
  const auto lock = LockOutbox(s, log, failures, status);
  if (!lock) return status;

  g_main_thread = GetCurrentThreadId();
  g_stopped = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  // The thread's message queue, made before anyone may post to it.
  MSG msg;
  PeekMessageA(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
  if (!s.console) HideOwnConsole();

  status = Host(s, log, failures).Run();
  if (status == kExitDone) log.Write("stopped; jobs not delivered stay pending in the outbox");
  const bool logWhole = !log.Failed();
  if (!logWhole)
    std::fprintf(stderr, "%s: lines are missing from the log %s (see above)\n", kPrefix,
                 log.FileName().c_str());
  SetEvent(g_stopped);
  return logWhole ? status : kExitStepFailed;
}

}  // namespace faxbridge_cli
