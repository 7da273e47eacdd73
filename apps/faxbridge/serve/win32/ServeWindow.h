// serve's face for a user: an icon in the notification area whose menu opens a window with the
// outbox's jobs, the received faxes (when an answer modem is set) and the fax server's state,
// and a balloon for each failed delivery. Made and used on the thread that serves DDE; the
// setters may be called from any thread.
#pragma once

#include <windows.h>

#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace faxbridge_cli {

class ServeWindow {
 public:
  // A received fax as the window lists it.
  struct ReceivedLine {
    std::string file, sender, pages, received, error;
  };

  // The window (hidden) and the icon for the outbox; `receiving` shows the received faxes.
  ServeWindow(const std::string& outbox, bool receiving);
  ~ServeWindow();  // takes the icon away
  ServeWindow(const ServeWindow&) = delete;
  ServeWindow& operator=(const ServeWindow&) = delete;

  // The outbox's files changed: the list is read again.
  void OutboxChanged();
  // The fax server's state, one line.
  void SetServerState(const std::string& state);
  // The server's received faxes, or why they could not be listed (`error`).
  void SetReceived(std::vector<ReceivedLine> faxes, const std::string& error);
  // A balloon from the icon: `title` and `text`.
  void Notify(const std::string& title, const std::string& text);
  // Shows the window in front, its outbox list focused.
  void Show();
  // Called each time the window is shown (the received faxes are listed then).
  void SetOnShown(std::function<void()> shown) { onShown_ = std::move(shown); }

  // Whether the icon is in the notification area (there may be none).
  bool HasIcon() const { return icon_; }

  // The window's keyboard (Tab, mnemonics, Esc): true when `msg` was used.
  bool UsedDialogKey(MSG& msg);

  // The window of a serve already running on `outbox`, asked to come forward; false for none
  // (that serve runs without a window).
  static bool BringForward(const std::string& outbox);

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM w, LPARAM l);
  LRESULT Handle(UINT message, WPARAM w, LPARAM l);
  void Create(HWND window);
  void AddIcon();
  void FillOutbox();
  void FillServerState();
  void FillReceived();
  void ShowMenu();
  void ShowBalloon();
  int Scaled(int value) const;

  std::string outbox_;
  bool receiving_;
  int dpi_ = 96;
  HWND window_ = nullptr;
  HWND state_ = nullptr, jobs_ = nullptr, received_ = nullptr, receivedLabel_ = nullptr;
  HFONT font_ = nullptr;
  bool icon_ = false;
  std::function<void()> onShown_;

  std::mutex mutex_;  // what other threads hand over
  std::string serverState_;
  std::vector<ReceivedLine> receivedFaxes_;
  std::string receivedError_;
  bool receivedListed_ = false;
  std::vector<std::pair<std::string, std::string>> balloons_;
};

}  // namespace faxbridge_cli
