// Reading a TovWinFax that has an owner and a neighbour, from any form of it.
#include <cstring>

#include <faxbridge/OvWinFax.h>
#include <vcl/Classes.h>

#include "CheckSupport.h"
#include "FormChecks.h"

namespace formchecks {

namespace {
using detail::Refusal;
using detail::TBytes;
using faxbridge::TovWinFax;

enum class TForm : std::uint8_t { Binary, Resource, Text };

TForm FormOf(const TBytes& bytes) {
  if (bytes.compare(0, 4, "TPF0") == 0) return TForm::Binary;
  if (!bytes.empty() && static_cast<unsigned char>(bytes[0]) == 0xFF) return TForm::Resource;
  return TForm::Text;
}

// An owner holding the component read and a neighbour named "Other".
class THost {
 public:
  // With `configured`, the component holds values of its own before the read.
  explicit THost(bool configured) {
    static const bool registered = [] {
      vcl::RegisterClass(TovWinFax::StaticClassInfo);
      return true;
    }();
    (void)registered;
    (new vcl::TComponent(&owner_))->SetName("Other");
    fax_ = new TovWinFax(&owner_);
    if (!configured) return;
    fax_->SetName("ovWinFax1");
    fax_->SetTag(7);
    fax_->SetFaxNo("555-01-23");
    fax_->SetMode(faxbridge::TfxMode::BFT);
    fax_->SetHighResolution(true);
    fax_->CoverPageText()->Add("Dear customer,");
  }

  TovWinFax& Fax() { return *fax_; }

  // Everything a read may change: the owner's components and the component's stored form.
  TBytes State() {
    TBytes state;
    for (int i = 0; i < owner_.ComponentCount(); ++i) {
      const vcl::TComponent* c = owner_.Components(i);
      state += std::string(c->ClassName()) + " " + c->Name() + "\n";
    }
    return state + Binary();
  }
  TBytes Binary() {
    vcl::TMemoryStream out;
    out.WriteComponent(fax_);
    return TBytes(reinterpret_cast<const char*>(out.Memory()), static_cast<size_t>(out.Size()));
  }
  TBytes Text() {
    vcl::TMemoryStream out;
    out.WriteComponentText(fax_);
    return TBytes(reinterpret_cast<const char*>(out.Memory()), static_cast<size_t>(out.Size()));
  }

  // Reads the bytes into the component; the refusal, if any. `where` is where the stream was
  // left, `read` what the read returned.
  std::optional<std::string> Read(const TBytes& bytes, std::int64_t& where,
                                  vcl::TComponent*& read) {
    vcl::TReadOnlyMemoryStream in(detail::SpanOf(bytes));
    read = nullptr;
    auto refusal = Refusal([&] {
      switch (FormOf(bytes)) {
        case TForm::Binary:
          read = in.ReadComponent(fax_);
          break;
        case TForm::Resource:
          read = in.ReadComponentRes(fax_);
          break;
        case TForm::Text:
          read = in.ReadComponentText(fax_);
          break;
      }
    });
    where = in.Position();
    return refusal;
  }
  // The same where only the refusal counts.
  std::optional<std::string> Read(const TBytes& bytes) {
    std::int64_t where = 0;
    vcl::TComponent* read = nullptr;
    return Read(bytes, where, read);
  }

 private:
  vcl::TComponent owner_{nullptr};
  TovWinFax* fax_ = nullptr;
};
}  // namespace

std::string CheckComponentRead(std::span<const std::uint8_t> input) {
  return detail::Guarded([&]() -> std::string {
    const TBytes bytes = detail::BytesOf(input);
    THost host(true);
    const TBytes before = host.State();
    std::int64_t where = 0;
    vcl::TComponent* read = nullptr;
    if (auto refused = host.Read(bytes, where, read)) {
      if (where != 0) return "a failed read moved the stream: " + *refused;
      if (host.State() != before) {
        return "a failed read changed the component: " + *refused;
      }
      return {};
    }
    if (read != &host.Fax()) return "the read gave another component than its target";

    // What was read is written, in both forms, and read again into a fresh component the same.
    TBytes binary;
    TBytes text;
    if (auto refused = Refusal([&] {
          binary = host.Binary();
          text = host.Text();
        })) {
      return "what was read cannot be written: " + *refused;
    }
    THost fromBinary(false);
    if (auto refused = fromBinary.Read(binary))
      return "the binary written does not read back: " + *refused;
    if (fromBinary.Binary() != binary) return "the binary written reads back otherwise";
    THost fromText(false);
    if (auto refused = fromText.Read(text))
      return "the text written does not read back: " + *refused;
    if (fromText.Text() != text) return "the text written reads back otherwise";
    if (fromText.Binary() != binary) return "the text and the binary written differ";
    return {};
  });
}

}  // namespace formchecks
