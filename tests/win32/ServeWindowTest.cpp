// faxbridge.exe serve's window as a user meets it: its icon's window brought forward by a second
// start, the outbox's jobs read back from its list, laid out at 96, 120 and 144 dpi, used from
// the keyboard, named for screen readers, and a failed delivery's balloon.
// winsock2.h (of the HylaFAX server's support) before windows.h, which would bring winsock.h.
#include <winsock2.h>
// after winsock2.h
#include <windows.h>
// after windows.h, which they need
#include <commctrl.h>
#include <oleacc.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <faxbridge/OvWinFax.h>

#include "HylafaxServer.h"
#include "LogPixels.h"
#include "ScratchFolder.h"
#include "ScreenCapture.h"
#include "ServeProcess.h"
#include "UserInput.h"
#include "WindowText.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ClassOf;
using testing_support::LogPixels;
using testing_support::ServeProcess;
using testing_support::TextOf;

bool Holds(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Waits until `done` holds, looking every 50 ms.
bool Eventually(const std::function<bool()>& done, std::chrono::seconds within) {
  const auto until = std::chrono::steady_clock::now() + within;
  while (std::chrono::steady_clock::now() < until) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return done();
}

std::string Narrow(const std::wstring& text) {
  std::string out;
  for (const wchar_t c : text) out += c < 0x100 ? static_cast<char>(c) : '?';
  return out;
}

// Memory lent in the process of another window, for the messages whose answers are written
// through pointers.
class RemoteMemory {
 public:
  explicit RemoteMemory(HWND window) {
    DWORD id = 0;
    GetWindowThreadProcessId(window, &id);
    process_ = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, id);
    if (process_ != nullptr)
      base_ =
          static_cast<char*>(VirtualAllocEx(process_, nullptr, kSize, MEM_COMMIT, PAGE_READWRITE));
  }
  ~RemoteMemory() {
    if (base_ != nullptr) VirtualFreeEx(process_, base_, 0, MEM_RELEASE);
    if (process_ != nullptr) CloseHandle(process_);
  }
  RemoteMemory(const RemoteMemory&) = delete;
  RemoteMemory& operator=(const RemoteMemory&) = delete;

  static constexpr std::size_t kSize = 8192;
  bool Usable() const { return base_ != nullptr; }
  char* At(std::size_t offset) const { return base_ + offset; }
  void Write(std::size_t offset, const void* bytes, std::size_t n) const {
    WriteProcessMemory(process_, base_ + offset, bytes, n, nullptr);
  }
  // The NUL-ended wide text at `offset`.
  std::string Text(std::size_t offset) const {
    std::wstring text(1024, L'\0');
    ReadProcessMemory(process_, base_ + offset, text.data(), text.size() * sizeof(wchar_t),
                      nullptr);
    return Narrow(text.c_str());
  }

 private:
  HANDLE process_ = nullptr;
  char* base_ = nullptr;
};

// A list view of another process: each row as its cells joined by " | ".
std::vector<std::string> Rows(HWND list) {
  std::vector<std::string> rows;
  const RemoteMemory memory(list);
  if (!memory.Usable()) return rows;
  HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  const int columns = static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
  const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  for (int row = 0; row < count; ++row) {
    std::string line;
    for (int col = 0; col < columns; ++col) {
      LVITEMW item{};
      item.iSubItem = col;
      item.cchTextMax = 1000;
      item.pszText = reinterpret_cast<LPWSTR>(memory.At(sizeof item));
      memory.Write(0, &item, sizeof item);
      memory.Write(sizeof item, L"", sizeof(wchar_t));
      SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(memory.At(0)));
      line += (col ? " | " : "") + memory.Text(sizeof item);
    }
    rows.push_back(line);
  }
  return rows;
}

// The text of a balloon (a tooltip of another process); its title is not asked, as Wine's
// tooltips do not answer TTM_GETTITLE.
std::string BalloonText(HWND tooltip) {
  const RemoteMemory memory(tooltip);
  if (!memory.Usable()) return "";
  constexpr std::size_t kText = 4096;
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.lpszText = reinterpret_cast<LPWSTR>(memory.At(kText));
  memory.Write(0, &tool, sizeof tool);
  memory.Write(kText, L"", sizeof(wchar_t));
  SendMessageW(tooltip, TTM_ENUMTOOLSW, 0, reinterpret_cast<LPARAM>(memory.At(0)));
  return memory.Text(kText);
}

// The windows inside `window` in their tab order, each as "class left,top width x height" in its
// client coordinates.
std::vector<std::string> Layout(HWND window) {
  std::vector<std::string> out;
  for (HWND child = GetWindow(window, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    RECT r{};
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
    out.push_back(ClassOf(child) + " " + std::to_string(r.left) + "," + std::to_string(r.top) +
                  " " + std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top));
  }
  return out;
}

HWND ChildOf(HWND window, const std::string& className, int nth = 0) {
  for (HWND child = GetWindow(window, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT))
    if (ClassOf(child) == className && nth-- == 0) return child;
  return nullptr;
}

// The window that has the keyboard focus in the window's thread.
HWND FocusOf(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info);
  return info.hwndFocus;
}

// What a screen reader hears of a window: its MSAA name.
std::string Accessible(HWND window) {
  IAccessible* object = nullptr;
  if (FAILED(AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT),
                                        __uuidof(IAccessible), reinterpret_cast<void**>(&object))))
    return "(none)";
  VARIANT self{};
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR name = nullptr;
  std::string out = "(no name)";
  if (object->get_accName(self, &name) == S_OK && name != nullptr) {
    out = Narrow(name);
    SysFreeString(name);
  }
  object->Release();
  return out;
}

class ServeWindow : public ::testing::Test {
 protected:
  void SetUp() override { CoInitialize(nullptr); }
  void TearDown() override { CoUninitialize(); }

  std::unique_ptr<ServeProcess> Serve(const std::vector<std::string>& args) {
    return std::make_unique<ServeProcess>(
        outbox_, log_, args, folder_.Path() / ("serve-" + std::to_string(++runs_) + ".err"));
  }
  // The window of the serve on the outbox, found as a second serve finds it: by its caption.
  HWND Window() const {
    return FindWindowA("faxbridge serve", ("faxbridge serve - " + outbox_.string()).c_str());
  }
  // A second serve on the outbox, which brings the first's window forward and ends.
  void StartedAgain() {
    auto second = Serve({});
    EXPECT_FALSE(second->Serving());
    EXPECT_EQ(second->Wait(30000), 0) << second->Err();
    EXPECT_TRUE(Holds(second->Err(), "its window is brought forward")) << second->Err();
  }
  static bool SendFax(const std::vector<std::string>& numbers, const std::string& subject,
                      const fs::path& attachment = {}) {
    faxbridge::TovWinFax fax(nullptr);
    for (const std::string& number : numbers) {
      fax.SetFaxNo(number);
      fax.SetSubject(subject);
      fax.AddRecipient();
    }
    if (!attachment.empty()) fax.SetAttachment(attachment.string());
    return fax.SendFax();
  }
  fs::path Letter() const {
    const fs::path letter = folder_.Path() / "letter.ps";
    std::ofstream(letter, std::ios::binary)
        << "%!PS-Adobe-3.0\n/Courier 12 selectfont 72 720 moveto (A letter) show showpage\n";
    return letter;
  }
  void Screenshot(HWND window, const std::string& name) {
    const std::string path = std::string(FAXBRIDGE_TEST_OUTPUT_DIR) + "/" + name;
    EXPECT_TRUE(testing_support::WritePng(testing_support::CaptureWindow(window), path)) << path;
  }

  testing_support::ScratchFolder folder_{"serve-window"};
  fs::path outbox_ = folder_.Path() / "outbox";
  fs::path log_ = folder_.Path() / "serve.log";
  int runs_ = 0;
};

// Laid out at 96 dpi (a margin of 8, labels 13 high, MS Sans Serif 8 pt), scaled by the dpi.
std::vector<std::string> ExpectedLayout(int dpi) {
  const auto s = [dpi](int v) { return std::to_string(MulDiv(v, dpi, 96)); };
  const auto place = [&](const char* c, int x, int y, int w, int h) {
    return std::string(c) + " " + s(x) + "," + s(y) + " " + s(w) + "x" + s(h);
  };
  return {place("Static", 8, 8, 70, 13), place("Static", 82, 8, 470, 13),
          place("Static", 8, 31, 200, 13), place("SysListView32", 8, 46, 544, 180),
          place("Button", 477, 234, 75, 23)};
}

TEST_F(ServeWindow, ASecondStartBringsTheWindowForwardWithTheOutboxsJobs) {
  auto serve = Serve({});
  ASSERT_TRUE(serve->Serving()) << serve->Err();
  EXPECT_TRUE(Holds(serve->Log(), "its window opens from the notification area's icon"))
      << serve->Log();
  HWND window = Window();
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(IsWindowVisible(window));  // until the user asks for it
  EXPECT_FALSE(SendFax({"555-01-01", "555-01-02"}, "two"));
  EXPECT_FALSE(SendFax({"555-02-01"}, "one"));

  StartedAgain();
  ASSERT_TRUE(
      Eventually([&] { return IsWindowVisible(window) != FALSE; }, std::chrono::seconds(10)));
  EXPECT_EQ(GetForegroundWindow(), window);
  HWND jobs = ChildOf(window, "SysListView32");
  ASSERT_NE(jobs, nullptr);
  EXPECT_EQ(FocusOf(window), jobs);
  EXPECT_EQ(Rows(jobs), (std::vector<std::string>{
                            "job-0001.json | pending | 555-01-01, 555-01-02 | 0 |  | ",
                            "job-0002.json | pending | 555-02-01 | 0 |  | ",
                        }));
  EXPECT_EQ(TextOf(ChildOf(window, "Static", 1)),
            "none given (--hylafax): the jobs are kept in the outbox");
  // A fixed frame, centred; the layout of 96 dpi.
  RECT client{}, frame{};
  GetClientRect(window, &client);
  GetWindowRect(window, &frame);
  EXPECT_EQ(client.right, 560);
  EXPECT_EQ(client.bottom, 265);
  EXPECT_EQ(GetWindowLongA(window, GWL_STYLE) & WS_THICKFRAME, 0);
  EXPECT_NEAR((frame.left + frame.right) / 2, GetSystemMetrics(SM_CXSCREEN) / 2, 1);
  EXPECT_EQ(Layout(window), ExpectedLayout(96));
  Screenshot(window, "serve-window.png");

  // Screen readers: each part by its name (Wine's generic object gives every window the role
  // of a client area, so the role is not asked).
  EXPECT_EQ(Accessible(jobs), "Outbox");
  EXPECT_EQ(Accessible(ChildOf(window, "Button")), "Close");
  EXPECT_EQ(Accessible(ChildOf(window, "Static", 1)),
            "none given (--hylafax): the jobs are kept in the outbox");

  EXPECT_FALSE(SendFax({"555-03-00"}, "probe"));
  // The keyboard: Tab to Close and round again, Alt+O to the outbox, Esc hides the window
  // while serve goes on.
  testing_support::PressKeys({VK_TAB});
  EXPECT_TRUE(Eventually([&] { return FocusOf(window) == ChildOf(window, "Button"); },
                         std::chrono::seconds(5)));
  testing_support::PressKeys({VK_MENU, 'O'});
  EXPECT_TRUE(Eventually([&] { return FocusOf(window) == jobs; }, std::chrono::seconds(5)));
  testing_support::PressKeys({VK_ESCAPE});
  EXPECT_TRUE(
      Eventually([&] { return IsWindowVisible(window) == FALSE; }, std::chrono::seconds(5)));
  EXPECT_FALSE(SendFax({"555-03-01"}, "three"));
  EXPECT_EQ(serve->Stop(), 0) << serve->Err();
  EXPECT_TRUE(Holds(serve->Log(), "job-0003.json: taken")) << serve->Log();
}

// --console is serve as scripts knew it: no window; a second start is refused.
TEST_F(ServeWindow, ConsoleServesWithoutAWindow) {
  auto serve = Serve({"--console"});
  ASSERT_TRUE(serve->Serving()) << serve->Err();
  EXPECT_EQ(Window(), nullptr);
  auto second = Serve({});
  EXPECT_EQ(second->Wait(30000), 1);
  EXPECT_TRUE(Holds(second->Err(), "another faxbridge serve is running on it already"))
      << second->Err();
  EXPECT_EQ(serve->Stop(), 0) << serve->Err();
}

class ServeWindowDensity : public ServeWindow, public ::testing::WithParamInterface<int> {};

TEST_P(ServeWindowDensity, ScalesEachPart) {
  const int dpi = GetParam();
  std::unique_ptr<ServeProcess> serve;
  {
    const LogPixels setting(static_cast<DWORD>(dpi));
    serve = Serve({});
  }
  ASSERT_TRUE(serve->Serving()) << serve->Err();
  EXPECT_FALSE(SendFax({"555-01-01"}, "one"));
  StartedAgain();
  HWND window = Window();
  ASSERT_TRUE(
      Eventually([&] { return IsWindowVisible(window) != FALSE; }, std::chrono::seconds(10)));
  RECT client{};
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, MulDiv(560, dpi, 96));
  EXPECT_EQ(client.bottom, MulDiv(265, dpi, 96));
  EXPECT_EQ(Layout(window), ExpectedLayout(dpi));
  EXPECT_EQ(Rows(ChildOf(window, "SysListView32")),
            std::vector<std::string>{"job-0001.json | pending | 555-01-01 | 0 |  | "});
  Screenshot(window, "serve-window-" + std::to_string(dpi) + "dpi.png");
  EXPECT_EQ(serve->Stop(), 0) << serve->Err();
}

INSTANTIATE_TEST_SUITE_P(ServeWindow, ServeWindowDensity, testing::Values(120, 144),
                         [](const testing::TestParamInfo<int>& p) {
                           return std::to_string(p.param) + "dpi";
                         });

}  // namespace

namespace {

struct Balloon {
  HWND window;
  std::string text;
};

BOOL CALLBACK FindBalloon(HWND window, LPARAM found) {
  auto& balloon = *reinterpret_cast<Balloon*>(found);
  if (!IsWindowVisible(window) || ClassOf(window) != "tooltips_class32") return TRUE;
  const std::string text = BalloonText(window);
  if (text.find(balloon.text) == std::string::npos) return TRUE;
  balloon = {window, text};
  return FALSE;
}

// A balloon on the screen whose text holds `part`; its window and whole text.
Balloon BalloonHolding(const std::string& part) {
  Balloon balloon{nullptr, part};
  EnumWindows(FindBalloon, reinterpret_cast<LPARAM>(&balloon));
  return balloon.window != nullptr ? balloon : Balloon{};
}

bool OnWine() {
  return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
}

// Whether an event of the source "faxbridge" in the Application log holds `text`.
bool InApplicationLog(const std::string& text) {
  HANDLE log = OpenEventLogA(nullptr, "Application");
  if (log == nullptr) return false;
  std::vector<char> buffer(1 << 16);
  DWORD read = 0, needed = 0;
  bool found = false;
  while (!found &&
         ReadEventLogA(log, EVENTLOG_SEQUENTIAL_READ | EVENTLOG_BACKWARDS_READ, 0, buffer.data(),
                       static_cast<DWORD>(buffer.size()), &read, &needed)) {
    for (DWORD at = 0; at < read && !found;) {
      const auto* record = reinterpret_cast<const EVENTLOGRECORD*>(buffer.data() + at);
      const char* source = buffer.data() + at + sizeof(EVENTLOGRECORD);
      const char* strings = buffer.data() + at + record->StringOffset;
      found = std::string(source) == "faxbridge" && std::string(strings) == text;
      at += record->Length;
    }
  }
  CloseEventLog(log);
  return found;
}

// A job the fax server refuses for good (a fax number of a blank alone): its balloon names it
// and the server's reason, the window shows it failed and the server's state, and --event-log
// reports it.
TEST_F(ServeWindow, AFailedDeliveryRaisesABalloonNamingTheJobAndTheReason) {
  const auto server = testing_support::FindHylafaxServer(false);
  if (!server) GTEST_SKIP() << "no HylaFAX server (FAXBRIDGE_HYLAFAX_DIR)";
  auto serve = Serve({"--hylafax", server->Address.ToString(), "--user", "tester", "--event-log"});
  ASSERT_TRUE(serve->Serving()) << serve->Err();
  EXPECT_FALSE(SendFax({" "}, "refused", Letter()));
  ASSERT_TRUE(Eventually([&] { return Holds(serve->Log(), "job-0001.json: failed: "); },
                         std::chrono::seconds(60)))
      << serve->Log();
  // The line the log has, which the balloon names: "job-0001.json: failed: REASON".
  const std::string logged = serve->Log();
  const std::size_t at = logged.find("job-0001.json: failed: ") + 23;
  const std::string reason = logged.substr(at, logged.find('\n', at) - at);
  EXPECT_TRUE(Holds(reason, "refused JSUBM")) << reason;
  Balloon balloon;
  EXPECT_TRUE(Eventually(
      [&] {
        balloon = BalloonHolding("job-0001.json: ");
        return balloon.window != nullptr;
      },
      std::chrono::seconds(10)));
  EXPECT_EQ(balloon.text, "job-0001.json: " + reason);
  if (balloon.window != nullptr) {  // the balloon with the icon it points at
    RECT r{};
    GetWindowRect(balloon.window, &r);
    r = {0, 0, std::min<LONG>(r.right + 4, GetSystemMetrics(SM_CXSCREEN)), r.bottom + 4};
    const std::string path = std::string(FAXBRIDGE_TEST_OUTPUT_DIR) + "/serve-balloon.png";
    EXPECT_TRUE(
        testing_support::WritePng(testing_support::CaptureScreen(GetDesktopWindow(), r), path));
  }

  StartedAgain();
  HWND window = Window();
  ASSERT_TRUE(
      Eventually([&] { return IsWindowVisible(window) != FALSE; }, std::chrono::seconds(10)));
  const std::vector<std::string> rows = Rows(ChildOf(window, "SysListView32"));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], "job-0001.json | failed |   | 1 |  | " + reason);
  EXPECT_TRUE(Holds(TextOf(ChildOf(window, "Static", 1)),
                    server->Address.ToString() + ": reached; it refused job-0001.json: "))
      << TextOf(ChildOf(window, "Static", 1));
  Screenshot(window, "serve-window-failed.png");
  EXPECT_EQ(serve->Stop(), 0) << serve->Err();
  EXPECT_FALSE(Holds(serve->Log(), "the event log")) << serve->Log();
  // Wine keeps no event log: it writes each error event to its debug channel "eventlog" on
  // the Unix standard error of the process, which tests/installer/msi-test.sh reads back.
  if (!OnWine()) {
    EXPECT_TRUE(InApplicationLog("faxbridge serve: job-0001.json: failed: " + reason));
  }
}

// With an answer modem set, the window lists the faxes the server received, as its recvq holds
// them, each time it opens; the list is reached with Alt+R.
TEST_F(ServeWindow, WithAnAnswerModemTheReceivedFaxesAreListed) {
  const auto server = testing_support::FindHylafaxServer(true);
  if (!server) GTEST_SKIP() << "no HylaFAX server (FAXBRIDGE_HYLAFAX_DIR)";
  std::vector<std::string> received;
  for (const auto& entry : fs::directory_iterator(server->Spool / "recvq"))
    if (entry.path().filename().string().starts_with("fax"))
      received.push_back(entry.path().filename().string());
  ASSERT_FALSE(received.empty()) << "the server's recvq holds no fax";
  std::ofstream(folder_.Path() / "password", std::ios::binary) << server->Password << "\n";
  std::ofstream(folder_.Path() / "admin", std::ios::binary) << server->AdminPassword << "\n";
  auto serve = Serve({"--hylafax", server->Address.ToString(), "--user", server->User,
                      "--password-file", (folder_.Path() / "password").string(), "--answer-modem",
                      "ttyS9", "--admin-password-file", (folder_.Path() / "admin").string()});
  ASSERT_TRUE(serve->Serving()) << serve->Err();
  StartedAgain();
  HWND window = Window();
  ASSERT_TRUE(
      Eventually([&] { return IsWindowVisible(window) != FALSE; }, std::chrono::seconds(10)));
  HWND label = ChildOf(window, "Static", 3);
  const std::string listed = "&Received faxes (" + std::to_string(received.size()) + "):";
  EXPECT_TRUE(Eventually([&] { return TextOf(label) == listed; }, std::chrono::seconds(20)))
      << TextOf(label);
  HWND list = ChildOf(window, "SysListView32", 1);
  const std::vector<std::string> rows = Rows(list);
  ASSERT_EQ(rows.size(), received.size());
  for (std::size_t i = 0; i < rows.size(); ++i)
    EXPECT_TRUE(rows[i].starts_with(received[i] + " | ")) << rows[i];
  EXPECT_EQ(Accessible(list), "Received faxes");
  RECT client{};
  GetClientRect(window, &client);
  EXPECT_EQ(client.bottom, 386);  // the outbox's height and the received faxes' below
  testing_support::PressKeys({VK_MENU, 'R'});
  EXPECT_TRUE(Eventually([&] { return FocusOf(window) == list; }, std::chrono::seconds(5)));
  Screenshot(window, "serve-window-received.png");
  EXPECT_EQ(serve->Stop(), 0) << serve->Err();
  EXPECT_FALSE(Holds(serve->Log() + serve->Err(), server->Password));
}

// For tests/installer/msi-test.sh: waits for a balloon whose text holds FAXBRIDGE_BALLOON_TEXT
// and writes the screen's top with it to FAXBRIDGE_BALLOON_PNG.
TEST(ServeBalloon, DISABLED_IsShown) {
  char text[512] = {}, png[MAX_PATH] = {};
  ASSERT_GT(GetEnvironmentVariableA("FAXBRIDGE_BALLOON_TEXT", text, sizeof text), 0u);
  ASSERT_GT(GetEnvironmentVariableA("FAXBRIDGE_BALLOON_PNG", png, sizeof png), 0u);
  Balloon balloon;
  EXPECT_TRUE(Eventually(
      [&] {
        balloon = BalloonHolding(text);
        return balloon.window != nullptr;
      },
      std::chrono::seconds(60)))
      << "no balloon holds " << text;
  if (balloon.window == nullptr) return;
  std::printf("balloon: %s\n", balloon.text.c_str());
  RECT r{};
  GetWindowRect(balloon.window, &r);
  r = {0, 0, std::min<LONG>(r.right + 4, GetSystemMetrics(SM_CXSCREEN)), r.bottom + 4};
  EXPECT_TRUE(
      testing_support::WritePng(testing_support::CaptureScreen(GetDesktopWindow(), r), png));
}

}  // namespace
