/*
 * Decodes a binary form held in memory into a tree of objects, properties and values. One cursor
 * moves forward through the bytes while the methods for objects, properties, values and collection
 * items call one another, following the nesting of the data. The bytes left are checked before
 * data is taken, nesting is counted, and memory for the tree is charged to a budget; a failed
 * check throws EReadError with the offset. The stream overload runs the same code on the rest of
 * the stream, then moves the stream to just after the object.
 */
#include <cstring>

#include "BinaryForm.h"
#include "LittleEndian.h"
#include "ReadBudget.h"
#include "StreamPosition.h"

namespace vcl::form {

namespace {

// One reader serves one form. pos_ stays at or below bytes_.size(), because each advance follows a
// check or a Peek, so Remaining() cannot wrap below zero.
class TBinaryFormReader {
 public:
  TBinaryFormReader(std::span<const std::uint8_t> bytes, std::int64_t base)
      : bytes_(bytes), base_(base), budget_(bytes.size()) {}

  TFormObject ReadForm() {
    const size_t start = pos_;
    if (Remaining() < 4 || std::memcmp(bytes_.data(), kBinarySignature, 4) != 0) {
      pos_ = start;
      Fail("the signature TPF0 is missing");
    }
    pos_ += 4;
    return ReadObject();
  }

  size_t Consumed() const { return pos_; }

 private:
  [[noreturn]] void Fail(const AnsiString& what) const { FailAt(pos_, what); }
  [[noreturn]] void FailAt(size_t at, const AnsiString& what) const {
    AnsiString message = "Invalid binary form at " + Place(at).Describe();
    if (!property_.empty()) message += " (property " + property_ + ")";
    throw EReadError(message + ": " + what);
  }

  TFormPlace Place(size_t at) const {
    return TFormPlace::AtOffset(base_ + static_cast<std::int64_t>(at));
  }
  size_t Remaining() const { return bytes_.size() - pos_; }

  void Need(size_t count, const char* what) const {
    if (Remaining() < count) Fail(AnsiString("the data ends inside ") + what);
  }

  std::uint8_t Byte(const char* what) {
    Need(1, what);
    return bytes_[pos_++];
  }
  std::uint8_t Peek(const char* what) const {
    Need(1, what);
    return bytes_[pos_];
  }

  std::uint64_t LittleEndian(size_t size, const char* what) {
    Need(size, what);
    const std::uint64_t v = detail::LoadLittleEndian(bytes_.data() + pos_, size);
    pos_ += size;
    return v;
  }

  AnsiString Bytes(size_t count, const char* what) {
    Need(count, what);
    AnsiString s(reinterpret_cast<const char*>(bytes_.data() + pos_), count);
    pos_ += count;
    return s;
  }

  // The length byte is read first, so the text has 0 to 255 bytes: 3, 'T', 'a', 'g' gives "Tag"
  // and moves pos_ by 4.
  AnsiString ShortString(const char* what) { return Bytes(Byte(what), what); }

  // A 32-bit length that must fit in what is left, counted in units of unitSize bytes.
  size_t Length(size_t unitSize, const char* what) {
    const size_t at = pos_;
    const auto length = static_cast<std::int32_t>(LittleEndian(4, what));
    if (length < 0) FailAt(at, "negative length " + IntToStr(length) + " of " + what);
    // The product is made in 64 bits so that it cannot wrap. Checking it here keeps a false length
    // from causing a large allocation: 5 units of 2 bytes need 10, so 9 bytes left is an error.
    if (static_cast<std::uint64_t>(length) * unitSize > Remaining())
      FailAt(at, "length " + IntToStr(length) + " of " + what + " runs past the end of the data (" +
                     IntToStr(static_cast<std::int64_t>(Remaining())) + " bytes left)");
    return static_cast<size_t>(length);
  }

  void Charge(std::uint64_t bytes) {
    if (!budget_.Charge(bytes)) Fail(budget_.Exceeded());
  }

  // Objects, lists and collections share one depth count, as each is read by recursion and uses
  // the stack. An exception skips Leave, but the reader is then given up anyway.
  void Enter() {
    if (++depth_ > kMaxNesting) Fail("objects or values nest too deeply");
  }
  void Leave() { --depth_; }

  TFormObject ReadObject() {
    Enter();
    Charge(sizeof(TFormObject));
    TFormObject object;
    object.Place = Place(pos_);
    const std::uint8_t prefix = Peek("an object");
    // A byte with the bits of kPrefixMark set is a prefix whose low four bits are the flags. Any
    // other byte is left unread, as it is already the length of the class name.
    if ((prefix & kPrefixMark) == kPrefixMark) {
      ++pos_;
      object.Flags = prefix & 0x0F;
      if ((object.Flags & ~(ffInherited | ffChildPos | ffInline)) != 0)
        FailAt(pos_ - 1, "unknown object flags " + IntToStr(object.Flags));
      if ((object.Flags & ffChildPos) != 0) {
        const size_t at = pos_;
        const TFormValue position = ReadValue();
        if (!IsIntegerType(position.Type) || position.Type == TValueType::vaInt64)
          FailAt(at, "the child position is not a 32-bit integer");
        object.ChildPos = {position.Type, static_cast<std::int32_t>(position.Integer)};
      }
    }
    const size_t classAt = pos_;
    object.ClassName = ShortString("a class name");
    // A child without a prefix cannot get here with an empty name, since a 0 byte there ends the
    // list of children; the root or a prefixed object can.
    if (object.ClassName.empty()) FailAt(classAt, "the class name is empty");
    object.Name = ShortString("an object name");
    Charge(object.ClassName.size() + object.Name.size());
    while (Peek("the property list") != 0) object.Properties.push_back(ReadProperty());
    ++pos_;
    while (Peek("the list of child objects") != 0) object.Children.push_back(ReadObject());
    ++pos_;
    Leave();
    return object;
  }

  TFormProperty ReadProperty() {
    Charge(sizeof(TFormProperty));
    TFormProperty property;
    property.Place = Place(pos_);
    property.Name = ShortString("a property name");
    Charge(property.Name.size());
    // Set before the value is read so that an error inside it names this property.
    property_ = property.Name;
    property.Value = ReadValue();
    property_.clear();
    return property;
  }

  TFormValue ReadValue() {
    TFormValue v;
    v.Place = Place(pos_);
    const std::uint8_t tag = Byte("a value");
    if (tag > static_cast<std::uint8_t>(TValueType::vaUTF8String))
      FailAt(pos_ - 1, "unknown value type " + IntToStr(tag));
    v.Type = static_cast<TValueType>(tag);
    switch (v.Type) {
      case TValueType::vaNull:
      case TValueType::vaFalse:
      case TValueType::vaTrue:
      case TValueType::vaNil:
        break;
      case TValueType::vaList:
        Enter();
        // Items have no count: byte 0, the tag of vaNull, ends the list, so a list cannot hold a
        // Null.
        while (Peek("a list") != 0) {
          Charge(sizeof(TFormValue));
          v.List.push_back(ReadValue());
        }
        ++pos_;
        Leave();
        break;
      case TValueType::vaInt8:
        // The cast to the narrow signed type extends the sign: byte 0xFF becomes -1, where the
        // unsigned value would be 255.
        v.Integer = static_cast<std::int8_t>(LittleEndian(1, "an integer"));
        break;
      case TValueType::vaInt16:
        v.Integer = static_cast<std::int16_t>(LittleEndian(2, "an integer"));
        break;
      case TValueType::vaInt32:
        v.Integer = static_cast<std::int32_t>(LittleEndian(4, "an integer"));
        break;
      case TValueType::vaInt64:
      case TValueType::vaCurrency:
        v.Integer = static_cast<std::int64_t>(LittleEndian(8, "an integer"));
        break;
      case TValueType::vaExtended:
        // The bytes are copied as stored, not converted to a number, so writing them back gives
        // the same 10 bytes; v.Type tells how many bytes of Float count.
        Need(10, "a floating-point number");
        std::memcpy(v.Float.data(), bytes_.data() + pos_, 10);
        pos_ += 10;
        break;
      case TValueType::vaSingle:
        Need(4, "a floating-point number");
        std::memcpy(v.Float.data(), bytes_.data() + pos_, 4);
        pos_ += 4;
        break;
      case TValueType::vaDate:
        Need(8, "a date");
        std::memcpy(v.Float.data(), bytes_.data() + pos_, 8);
        pos_ += 8;
        break;
      case TValueType::vaString:
        v.Bytes = ShortString("a string");
        break;
      case TValueType::vaIdent:
        v.Bytes = ShortString("an identifier");
        break;
      case TValueType::vaLString:
      case TValueType::vaUTF8String: {
        const size_t n = Length(1, "a string");
        Charge(n);
        v.Bytes = Bytes(n, "a string");
        break;
      }
      case TValueType::vaBinary: {
        const size_t n = Length(1, "binary data");
        Charge(n);
        v.Bytes = Bytes(n, "binary data");
        break;
      }
      case TValueType::vaWString: {
        const size_t n = Length(2, "a wide string");
        Charge(2 * n);
        v.Wide.resize(n);
        for (size_t i = 0; i < n; ++i)
          v.Wide[i] = static_cast<char16_t>(LittleEndian(2, "a wide string"));
        break;
      }
      case TValueType::vaSet:
        // An empty string ends the set: 1, 'a', 1, 'b', 0 gives the two elements a and b.
        for (;;) {
          AnsiString element = ShortString("a set");
          if (element.empty()) break;
          Charge(sizeof(AnsiString) + element.size());
          v.Set.push_back(std::move(element));
        }
        break;
      case TValueType::vaCollection:
        Enter();
        while (Peek("a collection") != 0) {
          Charge(sizeof(TFormItem));
          v.Items.push_back(ReadItem());
        }
        ++pos_;
        Leave();
        break;
    }
    return v;
  }

  TFormItem ReadItem() {
    TFormItem item;
    item.Place = Place(pos_);
    // An order, as a child position, is a 32-bit integer.
    const auto tag = static_cast<TValueType>(Peek("a collection item"));
    if (tag == TValueType::vaInt64) Fail("a collection item's order is not a 32-bit integer");
    // The order is optional: an item starts either with an integer tag or directly with vaList,
    // and a tag that is neither fails the next check.
    if (IsIntegerType(tag)) item.Order = ReadValue();
    if (Byte("a collection item") != static_cast<std::uint8_t>(TValueType::vaList))
      FailAt(pos_ - 1, "a collection item does not begin with a list");
    // ReadProperty clears property_ when it is done, so the collection's own name is put back for
    // errors in the items that follow.
    const AnsiString outer = property_;
    while (Peek("a collection item") != 0) {
      item.Properties.push_back(ReadProperty());
    }
    property_ = outer;
    ++pos_;
    return item;
  }

  std::span<const std::uint8_t> bytes_;
  std::int64_t base_;
  TReadBudget budget_;
  size_t pos_ = 0;
  int depth_ = 0;
  AnsiString property_;  // the property being read, for messages
};

}  // namespace

TFormObject ReadBinaryForm(std::span<const std::uint8_t> bytes, std::int64_t base,
                           std::size_t& consumed) {
  TBinaryFormReader reader(bytes, base);
  TFormObject object = reader.ReadForm();
  // Reached only on success; when ReadForm throws, the caller's consumed is unchanged.
  consumed = reader.Consumed();
  return object;
}

TFormObject ReadBinaryForm(TStream& stream) {
  const std::int64_t start = stream.Position();
  return detail::RestoringPosition(stream, [&] {
    const detail::TRestOfStream rest(stream);
    const std::string_view bytes = rest.Bytes();
    size_t consumed = 0;
    TFormObject object = ReadBinaryForm(
        {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, start, consumed);
    // A form of 40 bytes that began at 100 leaves the stream at 140, whatever follows it.
    stream.SetPosition(start + static_cast<std::int64_t>(consumed));
    return object;
  });
}

}  // namespace vcl::form
