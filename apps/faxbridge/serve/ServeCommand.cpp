#include "ServeCommand.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "Autostart.h"
#include "Commands.h"
#include "HylafaxSend.h"
#include "ServerSettings.h"
#include "Settings.h"
#include "StoredPassword.h"
#include "UsageError.h"

#ifdef _WIN32
#include <windows.h>

#include <exception>
#include <ostream>
#include <stdexcept>

#include <delivery/DeliveryLoop.h>
#include <delivery/HylafaxForwarder.h>
#include <delivery/OutboxQueue.h>
#include <hylafax/HylafaxError.h>
#include <winfax/OutboxLock.h>
#include <winfax/Service.h>
#include <winfax/win32/DdemlServer.h>

#include <ctime>

#include "CallAnswerer.h"
#include "EventLog.h"
#include "JobDocuments.h"
#endif

namespace faxbridge_cli {

struct ServeCommand::Options {
  CLI::App* command = nullptr;
  std::string outbox;
  HylafaxOptions hylafax;
  std::string log;
  std::string answerModem;
  std::string adminPasswordFile;
  bool installAutostart = false;
  bool removeAutostart = false;
  bool showSettings = false;
  bool setPassword = false;
  // What serve.ini may set: its name there, the value, the option that wins over it.
  struct Settable {
    std::string name;
    std::string* value;
    CLI::Option* option;
  };
  std::vector<Settable> settable;
};

ServeCommand::ServeCommand(CLI::App& app) : options_(std::make_unique<Options>()) {
  Options& o = *options_;
  o.command = app.add_subcommand(
      "serve",
      "Answer programs written for WinFax over DDE as WinFax does (Windows): keep each job in the "
      "outbox and deliver it to a HylaFAX server");
  CLI::App& serve = *o.command;
  serve
      .add_option("--outbox", o.outbox,
                  "The folder the jobs are kept in, one file each (required, unless the "
                  "settings file sets it)")
      ->type_name("DIR");
  AddHylafaxOptions(serve, o.hylafax,
                    "Deliver each job to the HylaFAX server on HOST (port 4559 unless given); "
                    "without it the jobs stay in the outbox");
  serve.add_option("--log", o.log, "Append every event to FILE too")->type_name("FILE");
  serve
      .add_option("--answer-modem", o.answerModem,
                  "Have this modem of the server answer a call on ReceiveFaxNow")
      ->type_name("NAME");
  serve
      .add_option("--admin-password-file", o.adminPasswordFile,
                  "Read the server's administrator password (for ReceiveFaxNow) "
                  "from the first line of FILE")
      ->type_name("FILE");
  // What needs what is checked once the settings file has had its say (CheckNeeds).
  for (const char* name : {"--user", "--password-file"})
    serve.get_option(name)->remove_needs(serve.get_option("--hylafax"));
  auto* install = serve.add_flag("--install-autostart", o.installAutostart,
                                 "Do not serve now: have Windows start serve with these options at "
                                 "each logon of this user (the user's Run key)");
  serve
      .add_flag("--remove-autostart", o.removeAutostart,
                "Do not serve now: no longer start serve at logon")
      ->excludes(install);
  serve.add_flag("--set-password", o.setPassword,
                 "Do not serve now: ask for the HylaFAX password (without echo; from a pipe, its "
                 "first line) and store it protected for this user (Windows), for serve to use "
                 "when neither --password-file nor the environment gives one");
  serve.add_flag("--settings", o.showSettings,
                 "Do not serve now: print where the settings file is and what it sets");
  for (const auto& [name, value] : std::vector<std::pair<std::string, std::string*>>{
           {"outbox", &o.outbox},
           {"hylafax", &o.hylafax.server},
           {"user", &o.hylafax.user},
           {"password-file", &o.hylafax.passwordFile},
           {"log", &o.log},
           {"answer-modem", &o.answerModem},
           {"admin-password-file", &o.adminPasswordFile}})
    o.settable.push_back({name, value, serve.get_option("--" + name)});
  serve.footer(
      "It runs until Ctrl+C, the console is closed or the user logs off; jobs not delivered by "
      "then stay pending in the outbox and are delivered when it serves the outbox again.\n"
      "A line that cannot be written to the --log file is reported on standard error; serving "
      "goes on.\n"
      "Settings: the settings file (--settings shows where) may set outbox, hylafax, user, "
      "password-file, log, answer-modem and admin-password-file, one \"name = value\" a line, "
      "# starts a comment; an option given on the command line wins over its setting.\n"
      "Password: --password-file, else the environment variable FAXBRIDGE_HYLAFAX_PASSWORD, "
      "else the password stored with --set-password (Windows).\n"
      "Exit status: 0 stopped, 1 it could not serve (the outbox is served already, the DDE "
      "service could not be registered) or lines are missing from the --log file, 2 a usage "
      "error or a system without DDE.");
}

ServeCommand::~ServeCommand() = default;

namespace {

#ifdef _WIN32
// Whether a protected password is stored; never what it is.
void ShowStoredPassword() {
  const std::filesystem::path file = StoredPasswordFile();
  std::error_code error;
  if (!file.empty() && std::filesystem::exists(file, error))
    std::printf("faxbridge serve: a protected password is stored in %s\n", file.string().c_str());
  else
    std::printf("faxbridge serve: no protected password stored\n");
}
#endif

// The settings file's values for the options not given; with --settings, what it holds.
std::optional<int> ApplySettings(ServeCommand::Options& o) {
  std::vector<std::string> names;
  for (const auto& settable : o.settable) names.push_back(settable.name);
  const std::filesystem::path file = SettingsFile("serve.ini");
  const Settings settings = file.empty() ? Settings{} : ReadSettings(file, names);
  for (const auto& settable : o.settable) {
    const auto it = settings.values.find(settable.name);
    if (it != settings.values.end() && settable.option->count() == 0) *settable.value = it->second;
  }
  if (!o.showSettings) return std::nullopt;
  if (file.empty()) {
    std::printf(
        "faxbridge serve: no settings file (neither APPDATA nor XDG_CONFIG_HOME nor HOME "
        "is set)\n");
  } else if (!settings.found) {
    std::printf(
        "faxbridge serve: no settings file %s; every setting comes from the command "
        "line\n",
        file.string().c_str());
  } else {
    std::printf("faxbridge serve: settings from %s\n", file.string().c_str());
    for (const auto& settable : o.settable) {
      const auto it = settings.values.find(settable.name);
      if (it == settings.values.end()) continue;
      std::printf("%s = %s  (line %d%s)\n", settable.name.c_str(), it->second.c_str(),
                  settings.lines.at(settable.name),
                  settable.option->count() ? ("; --" + settable.name + " given wins").c_str() : "");
    }
  }
#ifdef _WIN32
  ShowStoredPassword();  // only Windows protects one
#endif
  return kExitDone;
}

// The options that go together, given or set.
void CheckNeeds(const ServeCommand::Options& o) {
  const auto given = [](const std::string& value) { return !value.empty(); };
  if (!given(o.hylafax.server))
    for (const auto& [name, value] : {std::pair{"--user", &o.hylafax.user},
                                      std::pair{"--password-file", &o.hylafax.passwordFile}})
      if (given(*value)) throw UsageError(std::string(name) + " needs --hylafax");
  if (given(o.answerModem) != given(o.adminPasswordFile))
    throw UsageError(given(o.answerModem) ? "--answer-modem needs --admin-password-file"
                                          : "--admin-password-file needs --answer-modem");
}

// --remove-autostart, the settings file, --settings, the outbox every other serve needs and
// --install-autostart: the exit status when serve is not to serve.
std::optional<int> RunWithoutServing(ServeCommand::Options& o) {
  if (o.setPassword) {
    const std::string password = ReadPasswordWithoutEcho("HylaFAX password: ");
    if (password.empty()) throw UsageError("--set-password: no password given; nothing stored");
    StorePassword(password);
    std::printf("faxbridge serve: the password is stored, protected for this user, in %s\n",
                StoredPasswordFile().string().c_str());
    return kExitDone;
  }
  if (o.removeAutostart) {
    std::printf(RemoveAutostart() ? "faxbridge serve: no longer started at logon\n"
                                  : "faxbridge serve: was not started at logon; nothing removed\n");
    return kExitDone;
  }
  if (const auto status = ApplySettings(o)) return status;
  if (o.outbox.empty())
    throw UsageError("serve: --outbox is required (or an outbox setting in the settings file)");
  CheckNeeds(o);
  if (!o.installAutostart) return std::nullopt;
  if (!o.hylafax.server.empty()) HylafaxAddress(o.hylafax);  // a usage error now, not at logon
  InstallAutostart({L"--outbox", L"--log", L"--admin-password-file", L"--password-file"});
  std::printf(
      "faxbridge serve: started at each logon with these options (the entry \"faxbridge serve\" "
      "of the user's Run key); --remove-autostart removes it\n");
  return kExitDone;
}

}  // namespace

#ifndef _WIN32

std::optional<int> ServeCommand::Run() {
  if (!*options_->command) return std::nullopt;
  if (const auto status = RunWithoutServing(*options_)) return status;
  std::fprintf(stderr,
               "faxbridge serve: needs Windows' DDE (DDEML), which programs written for WinFax "
               "speak; there is none here\n");
  return kExitUsage;
}

#else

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

// The outbox as the loop's queue, reporting the files in it that are not jobs.
class ReportingQueue : public delivery::JobQueue {
 public:
  ReportingQueue(delivery::OutboxQueue& queue, EventLog& log) : queue_(queue), log_(log) {}
  std::vector<std::string> PendingJobs() override {
    std::vector<std::string> jobs = queue_.PendingJobs();
    for (const std::string& unreadable : queue_.TakeUnreadable())
      log_.Write("passed over in the outbox: " + unreadable);
    return jobs;
  }
  void RecordAttempt(const std::string& job, const delivery::AttemptOutcome& outcome,
                     std::chrono::system_clock::time_point when) override {
    queue_.RecordAttempt(job, outcome, when);
  }

 private:
  delivery::OutboxQueue& queue_;
  EventLog& log_;
};

std::string Recipients(const winfax::FaxJob& job) {
  const std::size_t n = job.recipients.size();
  return std::to_string(n) + (n == 1 ? " recipient" : " recipients");
}

}  // namespace

std::optional<int> ServeCommand::Run() {
  if (!*options_->command) return std::nullopt;
  if (const auto status = RunWithoutServing(*options_)) return status;
  const Options& o = *options_;
  EventLog log(kPrefix);
  if (!o.log.empty()) {
    try {
      log.OpenFile(o.log);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s: %s\n", kPrefix, e.what());
      return kExitStepFailed;
    }
  }
  HylafaxOptions hylafax = o.hylafax;
  if (o.command->get_option("--hylafax")->count() > 0)
    FillServerDefaults("--hylafax", hylafax.server, hylafax.user);
  const bool forwarding = !hylafax.server.empty();
  hylafax::ServerAddress address;
  hylafax::Login login;
  std::string adminPassword;
  if (forwarding) {
    address = HylafaxAddress(hylafax);
    login = HylafaxLogin(hylafax);
    if (!login.Password) login.Password = StoredPassword();
  }
  if (!o.answerModem.empty()) {
    if (!forwarding)
      throw UsageError("--answer-modem: ReceiveFaxNow asks the HylaFAX server; give --hylafax");
    adminPassword = ReadSecretFile("--admin-password-file", o.adminPasswordFile);
  }

  std::unique_ptr<winfax::OutboxLock> lock;
  try {
    lock = std::make_unique<winfax::OutboxLock>(o.outbox);
  } catch (const winfax::OutboxInUseError& e) {
    // Started again, at logon or by hand, while one serves: that one goes on taking the jobs.
    log.Write(std::string("cannot serve: ") + e.what() +
              ": another faxbridge serve is running on it already and goes on taking the "
              "hosts' jobs; this one ends");
    return kExitStepFailed;
  } catch (const std::exception& e) {
    log.Write(std::string("cannot serve: ") + e.what());
    return kExitStepFailed;
  }

  g_main_thread = GetCurrentThreadId();
  g_stopped = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  // The thread's message queue, made before anyone may post to it.
  MSG msg;
  PeekMessageA(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);

  delivery::OutboxQueue queue(o.outbox);
  ReportingQueue reporting(queue, log);
  std::unique_ptr<delivery::HylafaxForwarder> forwarder;
  std::unique_ptr<delivery::DeliveryLoop> loop;
  if (forwarding) {
    forwarder = std::make_unique<delivery::HylafaxForwarder>(queue, address, login);
    loop = std::make_unique<delivery::DeliveryLoop>(
        reporting, *forwarder, [&log](const std::string& line) { log.Write(line); });
  }

  // The transcript is the stand-in's: serve logs what becomes of each job instead.
  std::ostream noTranscript(nullptr);
  winfax::Service service(noTranscript, o.outbox);
  // What the host is told was accepted is on the disk: the job is stored before its last poke is
  // answered, and a job the outbox cannot keep fails the host's SendFax.
  service.SetStoreBeforeAnswering(true);
  service.SetJobObservers(
      [&](winfax::ConvId, const winfax::FaxJob& job, const std::string& file) {
        log.Write(file + ": taken, " + Recipients(job) +
                  (loop ? "" : "; kept in the outbox (no --hylafax)"));
        if (loop) loop->Wake();
      },
      [&](winfax::ConvId, const std::string& reason) {
        log.Write("a job was not taken: " + reason);
      },
      [&](winfax::ConvId, const std::string& reason) {
        log.Write("a job could not be kept in the outbox: " + reason);
      });
  // A job is taken only when it could be delivered, its attachment copied into the outbox; the
  // host's poke is refused otherwise, and it shows its box.
  service.SetJobCheck(
      [&](winfax::FaxJob& job) {
        const std::string reason = KeepJobDocuments(job, o.outbox, std::time(nullptr));
        if (!reason.empty()) log.Write("a job was refused: " + reason);
        return reason;
      },
      [&](const winfax::FaxJob& job) { DropJobDocuments(job, o.outbox); });
  winfax::DdemlServer server(service, kPrefix);
  // ReceiveFaxNow: the server is asked on a thread of its own, the host held meanwhile.
  const std::string answering = "ReceiveFaxNow: modem " + o.answerModem + " of " +
                                address.ToString() + " asked to answer a call";
  CallAnswerer answerer(
      [&](CallAnswerer::Clock::time_point deadline) {
        const auto inTime = [deadline] {
          if (CallAnswerer::Clock::now() >= deadline)
            throw std::runtime_error("the HylaFAX server was too slow");
        };
        // The answerer's deadline decides, and says so ("did not answer within 4 s"); the
        // client's own limit is only a bound on the thread, a little later.
        hylafax::ClientOptions clientOptions;
        clientOptions.Timeout = kAnswerDeadline + std::chrono::seconds(2);
        hylafax::Client client(address, login, clientOptions);
        inTime();
        client.Admin(adminPassword);
        inTime();
        client.Answer(o.answerModem);
      },
      kAnswerDeadline,
      [&](winfax::ConvId conv, bool accepted, const std::string& reason) {
        log.Write(accepted ? answering : "ReceiveFaxNow refused: " + reason);
        server.Decide(conv, accepted);
      },
      [&](winfax::ConvId) {
        log.Write(answering + ", after the host had been told the macro was refused");
      });
  service.SetMacroHandler([&](winfax::ConvId conv, const std::string& macro) {
    if (o.answerModem.empty()) {
      log.Write(macro + " refused: " +
                (forwarding ? "no --answer-modem and --admin-password-file given"
                            : "no HylaFAX server given (--hylafax), nor --answer-modem"));
      return winfax::MacroAnswer::Refused;
    }
    answerer.Request(conv);
    return winfax::MacroAnswer::Later;
  });

  if (!server.Start()) {
    log.Write("cannot register the DDE service FAXMNG32");
    SetEvent(g_stopped);
    return kExitStepFailed;
  }
  log.Write(std::string("serving FAXMNG32 (TRANSMIT, CONTROL), the outbox ") + o.outbox +
            (forwarding ? ", delivering to the HylaFAX server " + address.ToString()
                        : ", keeping the jobs there (no --hylafax)"));
  if (loop) loop->Start();

  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  server.Stop();
  if (loop) loop->Stop();
  log.Write("stopped; jobs not delivered stay pending in the outbox");
  const bool logWhole = !log.Failed();
  if (!logWhole)
    std::fprintf(stderr, "%s: lines are missing from the log %s (see above)\n", kPrefix,
                 log.FileName().c_str());
  SetEvent(g_stopped);
  return logWhole ? kExitDone : kExitStepFailed;
}

#endif

}  // namespace faxbridge_cli
