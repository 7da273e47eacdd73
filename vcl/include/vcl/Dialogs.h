// Message boxes behind a replaceable dialog service; the file-open dialog.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

#include <vcl/Classes.h>
#include <vcl/SysUtils.h>

namespace vcl {

// The kind of a message box: its icon and caption.
enum class TMsgDlgType : std::uint8_t {
  mtWarning,
  mtError,
  mtInformation,
  mtConfirmation,
  mtCustom
};

// The buttons a message box may show.
enum class TMsgDlgBtn : std::uint8_t {
  mbYes,
  mbNo,
  mbOK,
  mbCancel,
  mbAbort,
  mbRetry,
  mbIgnore,
  mbAll,
  mbNoToAll,
  mbYesToAll,
  mbHelp,
};
// How many TMsgDlgBtn values there are.
inline constexpr int kMsgDlgBtnCount = 11;

// A set of buttons, shown in the order of TMsgDlgBtn.
class TMsgDlgButtons {
 public:
  constexpr TMsgDlgButtons() = default;
  // The set of the buttons listed.
  constexpr TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons) {
    for (TMsgDlgBtn b : buttons) bits_ |= Bit(b);
  }
  // Whether b is in the set.
  constexpr bool Contains(TMsgDlgBtn b) const { return (bits_ & Bit(b)) != 0; }
  // Whether the set holds no button.
  constexpr bool Empty() const { return bits_ == 0; }
  // The set as a bit mask: bit i is the button of ordinal i.
  constexpr std::uint16_t Bits() const { return bits_; }
  // The buttons in the set, in the order of TMsgDlgBtn.
  std::vector<TMsgDlgBtn> Buttons() const;
  // Equal when they hold the same buttons.
  friend constexpr bool operator==(TMsgDlgButtons, TMsgDlgButtons) = default;

 private:
  static constexpr std::uint16_t Bit(TMsgDlgBtn b) {
    return static_cast<std::uint16_t>(1u << static_cast<unsigned>(b));
  }
  std::uint16_t bits_ = 0;
};

// Modal results.
inline constexpr int mrNone = 0;
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;
inline constexpr int mrAbort = 3;
inline constexpr int mrRetry = 4;
inline constexpr int mrIgnore = 5;
inline constexpr int mrYes = 6;
inline constexpr int mrNo = 7;
inline constexpr int mrAll = 8;
inline constexpr int mrNoToAll = 9;
inline constexpr int mrYesToAll = 10;

// The modal result a button gives (mrOk for mbOK, ...).
int ModalResultOf(TMsgDlgBtn button);
// "Warning", "Error", "Information", "Confirmation", "" for a custom box.
const char* MsgDlgCaption(TMsgDlgType type);
// The caption of a button, its access key marked by an ampersand: "&Yes", "OK", "N&o to All".
const char* MsgDlgButtonCaption(TMsgDlgBtn button);

// Shows message boxes. A host or a test installs its own; each platform has a default.
class TDialogService {
 public:
  virtual ~TDialogService() = default;
  // Shows a modal box and returns the modal result of the button that closed it.
  virtual int MessageDlg(const AnsiString& text, TMsgDlgType type, TMsgDlgButtons buttons,
                         int helpContext) = 0;
  // Shows the platform's plain message box.
  virtual void ShowMessage(const AnsiString& text) = 0;
};

// Installs a service (nullptr restores the platform's default). The caller keeps ownership.
void SetDialogService(TDialogService* service);
// The installed service, else the platform's default.
TDialogService& DialogService();

// Shows a box through DialogService(); the modal result of the button that closed it.
int MessageDlg(const AnsiString& text, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext);
// Shows a plain message box through DialogService().
void ShowMessage(const AnsiString& text);

// Installs a dialog service for the life of a scope, then puts back the one before.
class TDialogServiceScope {
 public:
  // Installs service until the scope ends.
  explicit TDialogServiceScope(TDialogService& service);
  ~TDialogServiceScope();
  TDialogServiceScope(const TDialogServiceScope&) = delete;
  TDialogServiceScope& operator=(const TDialogServiceScope&) = delete;

 private:
  TDialogService* previous_;
};

// One filter of a file dialog: what the user reads and the patterns it stands for ("*.CVP").
struct TFileFilter {
  // The filter's name as the dialog lists it, and its file pattern ("*.CVP").
  AnsiString Description;
  AnsiString Pattern;
  // Equal when both parts are.
  friend bool operator==(const TFileFilter&, const TFileFilter&) = default;
};

// The file-open dialog. Filter holds description and pattern pairs, every item separated from
// the next by "|": "CoverPages (*.CVP)|*.CVP|All Files (*.*)|*.*".
class TOpenDialog : public TComponent {
 public:
  static const TClassInfo StaticClassInfo;
  const TClassInfo& ClassInfo() const override { return StaticClassInfo; }

  explicit TOpenDialog(TComponent* owner);

  // The filters as one text: description|pattern pairs separated by "|".
  const AnsiString& Filter() const { return filter_; }
  void SetFilter(const AnsiString& filter) { filter_ = filter; }
  // The chosen file's path once Execute returned true; shown as the dialog's initial name.
  const AnsiString& FileName() const { return file_name_; }
  void SetFileName(const AnsiString& name) { file_name_ = name; }

  // Filter as pairs; an EInvalidFilter when an item lacks its pattern.
  std::vector<TFileFilter> Filters() const;

  // Shows the dialog modally: true when the user confirmed a file (FileName is then its path),
  // false when the dialog was cancelled (FileName is unchanged).
  bool Execute();

 private:
  AnsiString filter_;
  AnsiString file_name_;
};

class EInvalidFilter : public Exception {
 public:
  using Exception::Exception;
};

// Answers file-open dialogs in place of the platform's, for tests and hosts without a display:
// the path chosen, or nothing for a cancel.
using TOpenDialogHandler = std::function<std::optional<AnsiString>(const TOpenDialog&)>;
// Installs a handler; an empty one restores the platform's dialog.
void SetOpenDialogHandler(TOpenDialogHandler handler);

}  // namespace vcl
