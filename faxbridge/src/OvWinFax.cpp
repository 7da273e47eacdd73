/*
 * Holds the component's property table and type information, its construction and its teardown.
 * The table ties each published name to its accessors, which is how a form file stores and
 * restores the properties. The constructor creates both string lists, so other methods use them
 * without a null check, while the TRANSMIT conversation stays null until PrepareFax makes one.
 */
#include <faxbridge/OvWinFax.h>

#include <vcl/UpdateBracket.h>

namespace faxbridge {

namespace {
// Listed in the order of the enum's values, Fax 0 and BFT 1; a change to one must be made in the
// other.
constexpr const char* kTfxModeNames[] = {"Fax", "BFT"};

using vcl::BooleanProperty;
using vcl::ClassProperty;
using vcl::EnumProperty;
using vcl::StringProperty;
using W = TovWinFax;

// CoverPageText is given by its getter alone: the component owns that list, so loading fills it in
// place instead of replacing it.
constexpr vcl::TPropInfo kProperties[] = {
    StringProperty<&W::Attachment, &W::SetAttachment>("Attachment"),
    StringProperty<&W::Attention, &W::SetAttention>("Attention"),
    StringProperty<&W::BillingCode, &W::SetBillingCode>("BillingCode"),
    StringProperty<&W::Company, &W::SetCompany>("Company"),
    BooleanProperty<&W::CoverPageOnly, &W::SetCoverPageOnly>("CoverPageOnly"),
    StringProperty<&W::CoverPage, &W::SetCoverPage>("CoverPage"),
    ClassProperty<&W::CoverPageText>("CoverPageText"),
    StringProperty<&W::DateToSend, &W::SetDateToSend>("DateToSend"),
    StringProperty<&W::FaxNo, &W::SetFaxNo>("FaxNo"),
    StringProperty<&W::Keywords, &W::SetKeywords>("Keywords"),
    EnumProperty<&W::Mode, &W::SetMode>("Mode", kTfxModeType),
    BooleanProperty<&W::HighResolution, &W::SetHighResolution>("HighResolution"),
    BooleanProperty<&W::ShowSendScreen, &W::SetShowSendScreen>("ShowSendScreen"),
    StringProperty<&W::Subject, &W::SetSubject>("Subject"),
    StringProperty<&W::TimeToSend, &W::SetTimeToSend>("TimeToSend"),
};
}  // namespace

constinit const vcl::TEnumTypeInfo kTfxModeType{"TfxMode", kTfxModeNames};

constinit const vcl::TClassInfo TovWinFax::StaticClassInfo{
    "TovWinFax", &vcl::TComponent::StaticClassInfo, kProperties, vcl::NewInstanceOf<TovWinFax>};

TovWinFax::TovWinFax(vcl::TComponent* owner) : vcl::TComponent(owner) {
  prepared_ = false;
  cover_page_text_ = std::make_unique<vcl::TStringList>();
  recipients_ = std::make_unique<vcl::TStringList>();
  recipient_count_ = 0;
}

TovWinFax::~TovWinFax() {
  // A job prepared and never sent: its conversation ends as SendFax would end it.
  if (transmit_conv_) {
    try {
      transmit_conv_->CloseLink();
    } catch (...) {
      // No exception may leave a destructor, and no caller is left to tell: a conversation
      // that fails to close goes with the component.
    }
    transmit_conv_.reset();
  }
  cover_page_text_.reset();
  recipients_.reset();
}

void TovWinFax::SetCoverPageText(const vcl::TStrings* value) {
  if (value == nullptr) return;
  // Equal text returns before the update bracket opens, so the list is left untouched; passing the
  // component's own list ends here too.
  if (cover_page_text_->Text() == value->Text()) return;
  vcl::InUpdateBracket(*cover_page_text_, [&] { cover_page_text_->Assign(*value); });
}

void TovWinFax::SyncRecipientCount() {
  // The count is a copy, brought up to date only by this call. The cast keeps 16 bits: 65535
  // records fit, but 65536 would read as 0, hence kMaxRecipients.
  recipient_count_ = static_cast<std::uint16_t>(recipients_->Count());
}

}  // namespace faxbridge
