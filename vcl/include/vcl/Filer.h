// What a form file is made of (objects, properties and tagged values), and the reader and writer
// a class's DefineProperties talks to. Included by <vcl/Classes.h>.
#pragma once

#include <cstdint>
#include <functional>

#include <vcl/SysUtils.h>

namespace vcl {

class TComponent;
class TReader;
class TWriter;

// The value tags of the binary form, numbered as the VCL's own tools number them (their
// TValueType), so that the files those tools write load here and ours load there. The Pascal
// dialects agree up to vaUTF8String = 20 and part after it (21 is a double in one and a Unicode
// string in another); the forms of the tools we follow use no tag past 20, so a reader meeting
// one refuses it instead of guessing which dialect wrote it.
enum class TValueType : std::uint8_t {
  vaNull = 0,
  vaList = 1,
  vaInt8 = 2,
  vaInt16 = 3,
  vaInt32 = 4,
  vaExtended = 5,
  vaString = 6,
  vaIdent = 7,
  vaFalse = 8,
  vaTrue = 9,
  vaBinary = 10,
  vaSet = 11,
  vaLString = 12,
  vaNil = 13,
  vaCollection = 14,
  vaSingle = 15,
  vaCurrency = 16,
  vaDate = 17,
  vaWString = 18,
  vaInt64 = 19,
  vaUTF8String = 20,
};

// What reading and writing have in common: the properties an object defines itself.
class TFiler {
 public:
  // How a property an object defines itself is read and written.
  using TReaderProc = std::function<void(TReader&)>;
  using TWriterProc = std::function<void(TWriter&)>;

  virtual ~TFiler() = default;
  // A property the object stores itself, named within the object. Writing calls write when
  // hasData is true; reading calls read when the form holds the property.
  virtual void DefineProperty(const AnsiString& name, const TReaderProc& read,
                              const TWriterProc& write, bool hasData) = 0;
};

// Reads the value of one property. A value of another kind than asked for is an EReadError that
// names the place and the property.
class TReader final : public TFiler {
 public:
  struct TState;  // the library's own
  explicit TReader(TState& state) : state_(state) {}

  void DefineProperty(const AnsiString& name, const TReaderProc& read, const TWriterProc& write,
                      bool hasData) override;

  // The component being read: the one whose published methods events are bound to.
  TComponent* Root() const;
  // The tag of the next value.
  TValueType NextValue() const;
  void ReadListBegin();
  // True when the list being read has no more values.
  bool EndOfList() const;
  void ReadListEnd();
  AnsiString ReadString();
  std::int64_t ReadInteger();
  bool ReadBoolean();
  // An identifier, False, True, nil or Null.
  AnsiString ReadIdent();

 private:
  TState& state_;
};

// Writes the value of one property.
class TWriter final : public TFiler {
 public:
  struct TState;  // the library's own
  explicit TWriter(TState& state) : state_(state) {}

  void DefineProperty(const AnsiString& name, const TReaderProc& read, const TWriterProc& write,
                      bool hasData) override;

  // The root of what is written.
  const TComponent* Root() const;
  // The start and end of a list.
  void WriteListBegin();
  void WriteListEnd();
  // An 8-bit string, short or long as its length needs.
  void WriteString(const AnsiString& value);
  // In the fewest bytes that hold it.
  void WriteInteger(std::int64_t value);
  // A Boolean, as its own tag.
  void WriteBoolean(bool value);
  // False, True, nil and Null (in any case) are written as their own tags.
  void WriteIdent(const AnsiString& value);

 private:
  TState& state_;
};

}  // namespace vcl
