/*
 * Moves components to and from streams, files and program resources through an in-memory form
 * tree. Writing builds the tree with FormOfComponent and serializes it. Reading parses a whole
 * tree before any component is touched, then hands it over with the caller's instance. Resource
 * data may be in any of three encodings, so it goes through ReadAnyForm, which looks at the first
 * bytes.
 */
#include <cstring>

#include "BinaryForm.h"
#include "ComponentForm.h"
#include "StreamPosition.h"
#include "TextForm.h"

namespace vcl {

namespace form {

TFormObject ReadAnyForm(std::span<const std::uint8_t> data) {
  // The size test must come first, because memcmp reads four bytes. Data that matches neither this
  // test nor the next, empty data included, goes to the text reader.
  if (data.size() >= 4 && std::memcmp(data.data(), kBinarySignature, 4) == 0) {
    size_t consumed = 0;
    return ReadBinaryForm(data, 0, consumed);
  }
  if (data.size() >= 1 && data[0] == 0xFF) {
    TReadOnlyMemoryStream stream(data);
    return ReadResourceForm(stream);
  }
  return ReadTextForm(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

}  // namespace form

void TStream::WriteComponent(const TComponent* instance) {
  form::WriteBinaryForm(form::FormOfComponent(*instance), *this);
}

TComponent* TStream::ReadComponent(TComponent* instance) {
  return detail::RestoringPosition(
      *this, [&] { return form::ReadComponentFromForm(form::ReadBinaryForm(*this), instance); });
}

void TStream::WriteComponentText(const TComponent* instance) {
  form::WriteTextForm(form::FormOfComponent(*instance), *this);
}

TComponent* TStream::ReadComponentText(TComponent* instance) {
  return detail::RestoringPosition(
      *this, [&] { return form::ReadComponentFromForm(form::ReadTextForm(*this), instance); });
}

void TStream::WriteComponentRes(const AnsiString& resName, const TComponent* instance) {
  TMemoryStream body;
  // The component is written to memory first, so an exception from it leaves this stream without a
  // half-written header. The header's fixup can be settled only after the body is out.
  body.WriteComponent(instance);
  std::int64_t fixup = 0;
  WriteResourceHeader(resName, fixup);
  body.SaveToStream(*this);
  FixupResourceHeader(fixup);
}

TComponent* TStream::ReadComponentRes(TComponent* instance) {
  return detail::RestoringPosition(
      *this, [&] { return form::ReadComponentFromForm(form::ReadResourceForm(*this), instance); });
}

void WriteComponentResFile(const AnsiString& fileName, const TComponent* instance) {
  // Made whole in memory first, so that a failure leaves the old file as it was.
  TMemoryStream stream;
  // The resource is named after the class, so instance must not be null.
  stream.WriteComponentRes(instance->ClassName(), instance);
  stream.SaveToFile(fileName);
}

TComponent* ReadComponentResFile(const AnsiString& fileName, TComponent* instance) {
  TFileStream file(fileName, fmOpenRead);
  return file.ReadComponentRes(instance);
}

bool InitComponentRes(const AnsiString& resName, TComponent* instance) {
  // An absent resource is an ordinary false here and leaves instance alone.
  if (!TResourceStream::Exists(resName)) return false;
  TResourceStream stream(resName);
  form::LoadComponentFromForm(
      form::ReadAnyForm({stream.Memory(), static_cast<size_t>(stream.Size())}), *instance);
  return true;
}

TComponent* ReadComponentRes(const AnsiString& resName, TComponent* instance) {
  TResourceStream stream(resName);
  return form::ReadComponentFromForm(
      form::ReadAnyForm({stream.Memory(), static_cast<size_t>(stream.Size())}), instance);
}

}  // namespace vcl
