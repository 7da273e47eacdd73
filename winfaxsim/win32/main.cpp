// winfaxsim.exe: the stand-in for WinFax as a DDEML server.
//
//   winfaxsim [--transcript FILE] [--outbox DIR] [--refuse-connect TOPIC] [--refuse-poke N]
//             [--refuse-macro] [--delay MS] [--exit-after-pokes N] [--ready-event NAME]
//
// It prints "ready" (and sets the named event) once "FAXMNG32" is registered, and stops
// cleanly on Ctrl+C or when its window "winfaxsim" is sent WM_CLOSE.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include <winfax/win32/DdemlServer.h>
#include <winfaxsim/FailedJobReport.h>
#include <winfaxsim/Faults.h>

namespace {

struct Options {
  std::string transcript;  // empty: standard output
  std::string outbox = "outbox";
  std::string readyEvent;
  winfaxsim::Faults faults;
};

// The refusals, and the slow and fatal faults that only a server of its own process can make.
class DdemlFaults : public winfaxsim::FaultHook {
 public:
  using FaultHook::FaultHook;
  void Arriving(winfax::Arrival what, unsigned pokesBefore) override {
    const unsigned exitAfter = Made().exitAfterPokes;
    if (what == winfax::Arrival::Poke && exitAfter != 0 && pokesBefore >= exitAfter)
      TerminateProcess(GetCurrentProcess(), 3);  // dies as a crash would: no answer, no goodbye
    if (Made().answerDelayMs != 0) Sleep(Made().answerDelayMs);
  }
};

void Usage() {
  std::fprintf(stderr,
               "usage: winfaxsim [--transcript FILE] [--outbox DIR] [--refuse-connect TOPIC]\n"
               "                 [--refuse-poke N] [--refuse-macro] [--delay MS]\n"
               "                 [--exit-after-pokes N] [--ready-event NAME]\n");
}

// Takes a value from the argument after its option and steps over it. An option that lacks its
// value matches no branch and ends in the last else, just like an unknown one. When an option is
// repeated, the last value wins.
bool Parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (a == "--refuse-macro") {
      o.faults.refuseMacro = true;
    } else if (a == "--transcript" && hasValue) {
      o.transcript = argv[++i];
    } else if (a == "--outbox" && hasValue) {
      o.outbox = argv[++i];
    } else if (a == "--ready-event" && hasValue) {
      o.readyEvent = argv[++i];
    } else if (a == "--refuse-connect" && hasValue) {
      o.faults.refuseConnectTopic = argv[++i];
    } else if ((a == "--refuse-poke" || a == "--delay" || a == "--exit-after-pokes") && hasValue) {
      char* end = nullptr;
      const unsigned long n = std::strtoul(argv[++i], &end, 10);
      // The whole argument must be a number, so "12x" is refused. Zero is refused as well, because
      // in the faults it means that the fault is off.
      if (*end != '\0' || n == 0) return false;
      unsigned& target = a == "--refuse-poke" ? o.faults.refusePoke
                         : a == "--delay"     ? o.faults.answerDelayMs
                                              : o.faults.exitAfterPokes;
      target = static_cast<unsigned>(n);
    } else {
      return false;
    }
  }
  return true;
}

// The thread whose message loop a console event must end; set before the handler is installed.
DWORD g_main_thread = 0;

// Windows calls this on a thread of its own, where PostQuitMessage would reach the wrong queue, so
// WM_QUIT is posted to the main thread by id. TRUE marks the event as handled, so that Ctrl+C does
// not end the process on the spot.
BOOL WINAPI OnConsoleControl(DWORD) {
  PostThreadMessageA(g_main_thread, WM_QUIT, 0, 0);
  return TRUE;
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_CLOSE) {
    // Only ends the message loop. The window is not passed on to the default handling, which would
    // destroy it; main does that after stopping the server.
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

// A hidden top-level window: what a controller finds to ask for a stop.
HWND MakeControlWindow() {
  WNDCLASSA wc{};
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "winfaxsim";
  RegisterClassA(&wc);
  // Without WS_VISIBLE it stays hidden, and without a parent it is top-level, so another process
  // can find it by class or title. A message-only window would not turn up in such a search.
  return CreateWindowExA(0, "winfaxsim", "winfaxsim", WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr,
                         wc.hInstance, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!Parse(argc, argv, options)) {
    Usage();
    return 2;
  }
  std::ofstream file;
  if (!options.transcript.empty()) {
    file.open(options.transcript, std::ios::binary | std::ios::trunc);
    if (!file) {
      std::fprintf(stderr, "winfaxsim: cannot write %s\n", options.transcript.c_str());
      return 1;
    }
  }
  std::ostream& transcript = options.transcript.empty() ? std::cout : file;

  g_main_thread = GetCurrentThreadId();
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
  HWND window = MakeControlWindow();

  DdemlFaults faults(options.faults);
  winfax::Service core(transcript, options.outbox);
  core.SetAnswerHook(&faults);
  winfaxsim::ReportFailedJobs(core);
  winfax::DdemlServer server(core, "winfaxsim");
  if (!server.Start()) {
    std::fprintf(stderr, "winfaxsim: cannot register the DDE service\n");
    return 1;
  }
  std::fprintf(stderr, "ready\n");
  std::fflush(stderr);
  if (!options.readyEvent.empty()) {
    if (HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, options.readyEvent.c_str())) {
      SetEvent(ready);
      CloseHandle(ready);
    }
  }

  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  server.Stop();
  if (window != nullptr) DestroyWindow(window);
  transcript.flush();
  return 0;
}
