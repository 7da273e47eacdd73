/*
 * Encodes a tree of objects into a memory buffer and passes the buffer to the stream in one write.
 * The walk follows the order in which the reader takes the data: header, properties, a 0 byte,
 * children, a 0 byte. What the encoding cannot hold throws EWriteError during the walk, so a form
 * that fails there puts nothing in the stream.
 */
#include "BinaryForm.h"
#include "LittleEndian.h"

namespace vcl::form {

namespace {

class TBinaryFormWriter {
 public:
  void WriteForm(const TFormObject& object) {
    for (char c : kBinarySignature) Byte(static_cast<std::uint8_t>(c));
    WriteObject(object);
  }

  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

 private:
  [[noreturn]] static void Fail(const TFormPlace& place, const AnsiString& what) {
    throw EWriteError("Cannot write the binary form (" + place.Describe() + "): " + what);
  }

  void Byte(std::uint8_t b) { bytes_.push_back(b); }
  void LittleEndian(std::uint64_t v, size_t size) {
    std::uint8_t bytes[8];
    detail::StoreLittleEndian(v, bytes, size);
    bytes_.insert(bytes_.end(), bytes, bytes + size);
  }
  void Raw(const AnsiString& s) { bytes_.insert(bytes_.end(), s.begin(), s.end()); }

  void ShortString(const AnsiString& s, const TFormPlace& place, const char* what) {
    // A longer text would have its length cut to one byte: 256 would become 0, which a reader
    // takes as the end of a list.
    if (s.size() > 255)
      Fail(place, AnsiString(what) + " of " + IntToStr(static_cast<std::int64_t>(s.size())) +
                      " bytes is longer than 255");
    Byte(static_cast<std::uint8_t>(s.size()));
    Raw(s);
  }

  void Length(size_t n, const TFormPlace& place) {
    // The reader takes the length as a signed 32-bit number, so a count above INT32_MAX would not
    // come back the same.
    if (n > static_cast<size_t>(INT32_MAX)) Fail(place, "a value is longer than 2 GB");
    LittleEndian(n, 4);
  }

  void WriteObject(const TFormObject& object) {
    // The prefix also goes before a class name whose length byte would read as one.
    if (object.Flags != 0 || object.ClassName.size() >= kPrefixMark) {
      Byte(static_cast<std::uint8_t>(kPrefixMark | object.Flags));
      if ((object.Flags & ffChildPos) != 0) {
        // The reader expects the position straight after the prefix, as a tagged value. WriteValue
        // also checks that the number fits its integer tag.
        TFormValue position;
        position.Type = object.ChildPos.Type;
        position.Integer = object.ChildPos.Value;
        WriteValue(position);
      }
    }
    ShortString(object.ClassName, object.Place, "a class name");
    ShortString(object.Name, object.Place, "an object name");
    WriteProperties(object.Properties);
    for (const TFormObject& child : object.Children) WriteObject(child);
    Byte(0);
  }

  void WriteProperties(const std::vector<TFormProperty>& properties) {
    for (const TFormProperty& p : properties) {
      // An empty name would be written as byte 0, which ends the property list.
      if (p.Name.empty()) Fail(p.Place, "a property has no name");
      ShortString(p.Name, p.Place, "a property name");
      WriteValue(p.Value);
    }
    Byte(0);
  }

  void WriteInteger(const TFormValue& v, size_t size, std::int64_t low, std::int64_t high) {
    // Checked first because only the low size bytes are stored: 300 under vaInt8 would keep 44.
    if (v.Integer < low || v.Integer > high)
      Fail(v.Place, IntToStr(v.Integer) + " does not fit its integer tag");
    LittleEndian(static_cast<std::uint64_t>(v.Integer), size);
  }

  void WriteValue(const TFormValue& v) {
    Byte(static_cast<std::uint8_t>(v.Type));
    switch (v.Type) {
      case TValueType::vaNull:
      case TValueType::vaFalse:
      case TValueType::vaTrue:
      case TValueType::vaNil:
        break;
      case TValueType::vaList:
        for (const TFormValue& item : v.List) {
          // The tag of Null is 0, the byte that ends the list, so a reader would stop there and
          // misread the items after it.
          if (item.Type == TValueType::vaNull) Fail(item.Place, "Null cannot be an item of a list");
          WriteValue(item);
        }
        Byte(0);
        break;
      case TValueType::vaInt8:
        WriteInteger(v, 1, INT8_MIN, INT8_MAX);
        break;
      case TValueType::vaInt16:
        WriteInteger(v, 2, INT16_MIN, INT16_MAX);
        break;
      case TValueType::vaInt32:
        WriteInteger(v, 4, INT32_MIN, INT32_MAX);
        break;
      case TValueType::vaInt64:
      case TValueType::vaCurrency:
        WriteInteger(v, 8, INT64_MIN, INT64_MAX);
        break;
      case TValueType::vaExtended:
        // Float holds the bytes as they were stored; the tag decides how many are written: 10
        // here, 4 for vaSingle, 8 for vaDate.
        bytes_.insert(bytes_.end(), v.Float.begin(), v.Float.begin() + 10);
        break;
      case TValueType::vaSingle:
        bytes_.insert(bytes_.end(), v.Float.begin(), v.Float.begin() + 4);
        break;
      case TValueType::vaDate:
        bytes_.insert(bytes_.end(), v.Float.begin(), v.Float.begin() + 8);
        break;
      case TValueType::vaString:
        ShortString(v.Bytes, v.Place, "a short string");
        break;
      case TValueType::vaIdent:
        ShortString(v.Bytes, v.Place, "an identifier");
        break;
      case TValueType::vaLString:
      case TValueType::vaUTF8String:
      case TValueType::vaBinary:
        Length(v.Bytes.size(), v.Place);
        Raw(v.Bytes);
        break;
      case TValueType::vaWString:
        // The length counts characters, not bytes: 3 characters are written as length 3 and 6
        // bytes.
        Length(v.Wide.size(), v.Place);
        for (char16_t c : v.Wide) LittleEndian(c, 2);
        break;
      case TValueType::vaSet:
        for (const AnsiString& element : v.Set) {
          // The set ends at an empty string, so an empty element would cut it short.
          if (element.empty()) Fail(v.Place, "a set element is empty");
          ShortString(element, v.Place, "a set element");
        }
        Byte(0);
        break;
      case TValueType::vaCollection:
        for (const TFormItem& item : v.Items) {
          // An item without an order begins directly with vaList; the reader tells the two apart
          // by the first tag.
          if (item.Order) {
            if (!IsIntegerType(item.Order->Type) || item.Order->Type == TValueType::vaInt64)
              Fail(item.Place, "a collection item's order is not a 32-bit integer");
            WriteValue(*item.Order);
          }
          Byte(static_cast<std::uint8_t>(TValueType::vaList));
          WriteProperties(item.Properties);
        }
        // Items begin with an integer tag or vaList, neither of which is 0, so this byte can only
        // mean the end.
        Byte(0);
        break;
    }
  }

  std::vector<std::uint8_t> bytes_;
};

}  // namespace

void WriteBinaryForm(const TFormObject& object, TStream& stream) {
  TBinaryFormWriter writer;
  writer.WriteForm(object);
  stream.WriteBuffer(writer.Bytes().data(), writer.Bytes().size());
}

}  // namespace vcl::form
