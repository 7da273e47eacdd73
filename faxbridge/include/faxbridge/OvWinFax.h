// TovWinFax: hands fax jobs to WinFax over DDE.
#pragma once

#include <cstdint>
#include <memory>

#include <vcl/Classes.h>
#include <vcl/DdeMan.h>
#include <vcl/DesignEditors.h>

namespace faxbridge {

using vcl::AnsiString;

// The transmission mode that ends each recipient record.
enum class TfxMode : std::uint8_t { Fax = 0, BFT = 1 };

// The type information of TfxMode, for the property tables.
extern const vcl::TEnumTypeInfo kTfxModeType;

// The component: queues recipients as WinFax recipient commands, prepares and sends a job
// to WinFax over DDE, shows the queue for review and asks WinFax to receive a fax.
class TovWinFax : public vcl::TComponent {
 public:
  static const vcl::TClassInfo StaticClassInfo;
  const vcl::TClassInfo& ClassInfo() const override { return StaticClassInfo; }

  // The most records the queue holds: RecipientCount is a 16-bit count.
  static constexpr int kMaxRecipients = 65535;

  explicit TovWinFax(vcl::TComponent* owner);
  ~TovWinFax() override;

  // Published properties, in declaration order.
  // The job's attachment file (attach); empty for none.
  const AnsiString& Attachment() const { return attachment_; }
  void SetAttachment(const AnsiString& v) { attachment_ = v; }
  // The pending recipient's attention line.
  const AnsiString& Attention() const { return attention_; }
  void SetAttention(const AnsiString& v) { attention_ = v; }
  // The pending recipient's billing code.
  const AnsiString& BillingCode() const { return billing_code_; }
  void SetBillingCode(const AnsiString& v) { billing_code_ = v; }
  // The pending recipient's company.
  const AnsiString& Company() const { return company_; }
  void SetCompany(const AnsiString& v) { company_ = v; }
  // Whether the job is its cover page alone.
  bool CoverPageOnly() const { return cover_page_only_; }
  void SetCoverPageOnly(bool v) { cover_page_only_ = v; }
  // The job's cover page file (setcoverpage); empty for none.
  const AnsiString& CoverPage() const { return cover_page_; }
  void SetCoverPage(const AnsiString& v) { cover_page_ = v; }
  // The owned list itself: the host may change its lines directly.
  vcl::TStrings* CoverPageText() const { return cover_page_text_.get(); }
  // Copies value's lines when its text differs, inside an update bracket of the owned list
  // that closes on every path; what the copy or the list's events throw passes on, the copy's
  // first. A null value changes nothing.
  void SetCoverPageText(const vcl::TStrings* value);
  // The pending recipient's send date; empty: today's when TimeToSend is set.
  const AnsiString& DateToSend() const { return date_to_send_; }
  void SetDateToSend(const AnsiString& v) { date_to_send_ = v; }
  // The pending recipient's fax number.
  const AnsiString& FaxNo() const { return fax_no_; }
  void SetFaxNo(const AnsiString& v) { fax_no_ = v; }
  // The pending recipient's keywords.
  const AnsiString& Keywords() const { return keywords_; }
  void SetKeywords(const AnsiString& v) { keywords_ = v; }
  // How the pending recipient gets the job: as a fax or a binary file transfer.
  TfxMode Mode() const { return mode_; }
  void SetMode(TfxMode v) { mode_ = v; }
  // Whether the job is sent in high resolution.
  bool HighResolution() const { return high_resolution_; }
  void SetHighResolution(bool v) { high_resolution_ = v; }
  // Whether WinFax shows its send screen for the job.
  bool ShowSendScreen() const { return show_send_screen_; }
  void SetShowSendScreen(bool v) { show_send_screen_ = v; }
  // The pending recipient's subject.
  const AnsiString& Subject() const { return subject_; }
  void SetSubject(const AnsiString& v) { subject_ = v; }
  // The pending recipient's send time.
  const AnsiString& TimeToSend() const { return time_to_send_; }
  void SetTimeToSend(const AnsiString& v) { time_to_send_ = v; }

  // Queues the recipient properties as one record; true when a record was queued.
  bool AddRecipient();
  // Empties the queue.
  void ClearRecipients();

  // Opens a TRANSMIT conversation with WinFax and pokes every queued record and the job's
  // settings; true when the link opened and every poke was accepted. A job prepared before
  // is unprepared once its conversation is dropped, also when a conversation throws.
  bool PrepareFax();
  // The commands SendFax pokes for the job as it stands: the queued records, the one FaxNo
  // still pending, the job's settings and, with CoverPageOnly, SendFaxUI.
  int PokeCount() const;
  // Pokes one command into "sendfax" of the TRANSMIT conversation; true when accepted.
  bool PokeTheData(const AnsiString& text);
  // Sends the job, preparing it first when none is prepared, then closes both conversations
  // and empties the queue whatever happened. True when a step FAILED, false on success.
  // What a conversation throws passes on after that clean-up, the first exception when
  // several throw; afterwards the component is ready for a new job as after any SendFax.
  bool SendFax();
  // Asks WinFax to receive a fax now. Its conversation is closed and freed on every path; what
  // a conversation throws passes on after that, the first exception when several throw.
  void ReceiveFaxNow();
  // Shows the queue in the modal recipient list dialog; the records the user deleted there
  // leave the queue, however the dialog was closed.
  void ShowRecipientList();

  // State the host may read.
  std::uint16_t RecipientCount() const { return recipient_count_; }
  // The queue: one recipient command a record, in the order queued.
  const vcl::TStrings& Recipients() const { return *recipients_; }
  // Whether a job is prepared on an open TRANSMIT conversation.
  bool Prepared() const { return prepared_; }
  // The TRANSMIT conversation, or null when none is open.
  const vcl::TDdeClientConv* TransmitConv() const { return transmit_conv_.get(); }
  // The CONTROL conversation, or null when none is open.
  const vcl::TDdeClientConv* ControlConv() const { return control_conv_.get(); }

 private:
  void SyncRecipientCount();
  bool PokeJob();
  bool SendJob();
  void FinishSend();

  AnsiString attachment_;
  AnsiString attention_;
  AnsiString billing_code_;
  AnsiString company_;
  bool cover_page_only_ = false;
  AnsiString cover_page_;
  std::unique_ptr<vcl::TStringList> cover_page_text_;
  AnsiString date_to_send_;
  AnsiString fax_no_;
  AnsiString keywords_;
  TfxMode mode_ = TfxMode::Fax;
  bool high_resolution_ = false;
  bool show_send_screen_ = false;
  AnsiString subject_;
  AnsiString time_to_send_;

  std::unique_ptr<vcl::TStringList> recipients_;
  std::uint16_t recipient_count_ = 0;
  std::unique_ptr<vcl::TDdeClientConv> transmit_conv_;
  std::unique_ptr<vcl::TDdeClientConv> control_conv_;
  bool prepared_ = false;
};

// Design time: "CoverPage" is picked in a file-open dialog of cover page files; the chosen name
// becomes the value in lower case (A to Z only). A cancelled dialog changes nothing.
class TCoverPageProperty : public vcl::TStringProperty {
 public:
  static const vcl::TPropertyEditorClassInfo StaticClassInfo;
  using vcl::TStringProperty::TStringProperty;

  // {paDialog}
  vcl::TPropertyAttributes GetAttributes() override;
  // Calls proc once with the chosen file's name in lower case, or not at all on a cancel.
  void GetValues(const vcl::TGetStrProc& proc) override;
};

// Design time: "Attachment" is picked like CoverPage, among all files.
class TAttachmentProperty : public vcl::TStringProperty {
 public:
  static const vcl::TPropertyEditorClassInfo StaticClassInfo;
  using vcl::TStringProperty::TStringProperty;

  // {paDialog}
  vcl::TPropertyAttributes GetAttributes() override;
  void GetValues(const vcl::TGetStrProc& proc) override;
};

// Puts TovWinFax on the palette page "OVLS" and gives CoverPage and Attachment their editors.
// Called by the designer host after loading the package; nothing calls it at start-up.
void Register();

}  // namespace faxbridge
