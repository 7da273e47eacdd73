#include <algorithm>
#include <initializer_list>
#include <optional>

#include "../Identifiers.h"
#include "DecimalFloat.h"
#include "TextForm.h"

namespace vcl::form {

namespace {

constexpr size_t kLineLength = 64;  // characters of a string per line
constexpr size_t kBinaryBytesPerLine = 32;

// Ignores the case of `name` only, so the words must be given in lower case: End matches "end".
// The whole name is compared, not a part of it.
bool IsOneOf(const AnsiString& name, std::initializer_list<const char*> words) {
  const AnsiString key = LowerCase(name);
  for (const char* word : words)
    if (key == word) return true;
  return false;
}

// A property name the reader would take for a keyword, and an identifier value it would take
// for False, True, nil or Null, are written after &, which makes them plain identifiers.
AnsiString PropertyName(const AnsiString& name) {
  return IsOneOf(name, {"end", "object", "inherited", "inline"}) ? "&" + name : name;
}
AnsiString IdentifierValue(const AnsiString& ident) {
  return IsOneOf(ident, {"false", "true", "nil", "null"}) ? "&" + ident : ident;
}

// About the size of the text of a value or an object (a little more for most): each byte of
// binary data two digits, its lines indented; each character of a string up to its #NNNNN code.
size_t SizeAbout(const TFormValue& v, size_t indent) {
  size_t size = 24 + v.Bytes.size() * 2 + (v.Bytes.size() / kBinaryBytesPerLine + 1) * (indent + 4);
  size += v.Wide.size() * 8;
  for (const AnsiString& element : v.Set) size += element.size() + 2;
  for (const TFormValue& element : v.List) size += indent + 4 + SizeAbout(element, indent + 2);
  for (const TFormItem& item : v.Items) {
    size += indent + 16 + (item.Order ? SizeAbout(*item.Order, indent) : 0);
    for (const TFormProperty& p : item.Properties)
      size += indent + 8 + p.Name.size() + SizeAbout(p.Value, indent + 4);
  }
  return size;
}
size_t SizeAbout(const TFormObject& object, size_t indent) {
  size_t size = indent * 2 + 32 + object.ClassName.size() + object.Name.size();
  for (const TFormProperty& p : object.Properties)
    size += indent + 8 + p.Name.size() + SizeAbout(p.Value, indent + 2);
  for (const TFormObject& child : object.Children) size += SizeAbout(child, indent + 2);
  return size;
}

class TTextFormWriter {
 public:
  AnsiString Write(const TFormObject& object) {
    // Room made once: a form's text is hundreds of kilobytes where it holds a picture.
    out_.reserve(SizeAbout(object, 0));
    WriteObject(object, 0);
    return std::move(out_);
  }

 private:
  // The property is named only when one is being written; for an object's own header property_ is
  // empty.
  [[noreturn]] void Fail(const TFormPlace& place, const AnsiString& what) const {
    AnsiString message = "Cannot write the text form (" + place.Describe();
    if (!property_.empty()) message += ", property " + property_;
    throw EWriteError(message + "): " + what);
  }

  void CheckName(const AnsiString& name, bool dotted, const TFormPlace& place, const char* what) {
    if (!detail::IsIdentifier(name, dotted))
      Fail(place, AnsiString(what) + " \"" + name + "\" is not an identifier");
  }

  void Indent(int level) { out_.append(static_cast<size_t>(2 * level), ' '); }
  void NewLine(int level) {
    out_ += "\r\n";
    Indent(level);
  }

  void WriteObject(const TFormObject& object, int level) {
    // The header line starts with a single keyword, which could not carry both flags.
    if ((object.Flags & ffInherited) != 0 && (object.Flags & ffInline) != 0)
      Fail(object.Place, "an object cannot be both inherited and inline in the text form");
    CheckName(object.ClassName, false, object.Place, "the class name");
    if (!object.Name.empty()) CheckName(object.Name, false, object.Place, "the object name");
    Indent(level);
    if ((object.Flags & ffInherited) != 0)
      out_ += "inherited ";
    else if ((object.Flags & ffInline) != 0)
      out_ += "inline ";
    else
      out_ += "object ";
    if (!object.Name.empty()) out_ += object.Name + ": ";
    out_ += object.ClassName;
    if ((object.Flags & ffChildPos) != 0) out_ += " [" + IntToStr(object.ChildPos.Value) + "]";
    out_ += "\r\n";
    for (const TFormProperty& p : object.Properties) WriteProperty(p, level + 1);
    for (const TFormObject& child : object.Children) WriteObject(child, level + 1);
    Indent(level);
    out_ += "end\r\n";
  }

  void WriteProperty(const TFormProperty& p, int level) {
    // A collection's items write properties inside a property. Putting the outer name back lets a
    // later error in the same collection name the right one.
    const AnsiString outer = property_;
    property_ = p.Name;
    CheckName(p.Name, true, p.Place, "the property name");
    Indent(level);
    out_ += PropertyName(p.Name) + " = ";
    WriteValue(p.Value, level);
    out_ += "\r\n";
    property_ = outer;
  }

  void WriteFloat(const TFormValue& v, detail::TFloatFormat format, const char* suffix) {
    // The suffix marks the type in the text: s for a single, d for a date, none for an extended.
    const std::optional<std::string> text = detail::FormatFloat(format, v.Float.data());
    if (!text) Fail(v.Place, "the number is not finite, or not encoded as the tools encode it");
    out_ += *text + suffix;
  }

  void WriteValue(const TFormValue& v, int level) {
    switch (v.Type) {
      case TValueType::vaNull:
        out_ += "Null";
        break;
      case TValueType::vaFalse:
        out_ += "False";
        break;
      case TValueType::vaTrue:
        out_ += "True";
        break;
      case TValueType::vaNil:
        out_ += "nil";
        break;
      case TValueType::vaIdent:
        CheckName(v.Bytes, true, v.Place, "the identifier");
        out_ += IdentifierValue(v.Bytes);
        break;
      case TValueType::vaInt8:
      case TValueType::vaInt16:
      case TValueType::vaInt32:
      case TValueType::vaInt64:
        out_ += IntToStr(v.Integer);
        break;
      case TValueType::vaCurrency:
        // The stored integer goes out as it is, with no decimal point put in: 12345 becomes
        // 12345c.
        out_ += IntToStr(v.Integer) + "c";
        break;
      case TValueType::vaExtended:
        WriteFloat(v, detail::TFloatFormat::Extended, "");
        break;
      case TValueType::vaSingle:
        WriteFloat(v, detail::TFloatFormat::Single, "s");
        break;
      case TValueType::vaDate:
        WriteFloat(v, detail::TFloatFormat::Double, "d");
        break;
      case TValueType::vaString:
      case TValueType::vaLString: {
        // Each byte becomes one unit with the same number, with no code page applied. The cast to
        // unsigned char matters where char is signed: byte E9 must give 233, not the sign-extended
        // 65513.
        std::u16string units(v.Bytes.size(), u'\0');
        for (size_t i = 0; i < v.Bytes.size(); ++i)
          units[i] = static_cast<unsigned char>(v.Bytes[i]);
        WriteString(units, level);
        break;
      }
      case TValueType::vaWString:
        WriteString(v.Wide, level);
        break;
      case TValueType::vaUTF8String: {
        const std::optional<std::u16string> units = DecodeUtf8(v.Bytes);
        if (!units) Fail(v.Place, "the UTF-8 string is malformed");
        WriteString(*units, level);
        break;
      }
      case TValueType::vaBinary:
        WriteBinary(v.Bytes, level);
        break;
      case TValueType::vaSet:
        out_ += "[";
        for (size_t i = 0; i < v.Set.size(); ++i) {
          CheckName(v.Set[i], false, v.Place, "the set element");
          if (i > 0) out_ += ", ";
          out_ += v.Set[i];
        }
        out_ += "]";
        break;
      case TValueType::vaList:
        // Each item starts its own line one level deeper and the bracket follows the last one
        // directly, so an empty list is just ().
        out_ += "(";
        for (const TFormValue& item : v.List) {
          NewLine(level + 1);
          WriteValue(item, level + 1);
        }
        out_ += ")";
        break;
      case TValueType::vaCollection:
        out_ += "<";
        for (const TFormItem& item : v.Items) {
          NewLine(level + 1);
          out_ += "item";
          if (item.Order) out_ += " [" + IntToStr(item.Order->Integer) + "]";
          out_ += "\r\n";
          for (const TFormProperty& p : item.Properties) WriteProperty(p, level + 2);
          // The line end is already there, from "item" or from the last property, so only the
          // indentation is added. Nothing follows "end": the next item starts its own line, and >
          // closes the last.
          Indent(level + 1);
          out_ += "end";
        }
        out_ += ">";
        break;
    }
  }

  // Printable ASCII goes in quoted runs, every other character as #code; a string longer than a
  // line starts on the next one, and lines of 64 characters are joined by +.
  void WriteString(const std::u16string& units, int level) {
    if (units.empty()) {
      out_ += "''";
      return;
    }
    const int nested = level + 1;
    // Exactly 64 units still stay on the property's line; 65 start a new one.
    if (units.size() > kLineLength) NewLine(nested);
    // Codes 32 to 127 without the apostrophe, which goes out as #39, so a quoted run never needs a
    // quote doubled.
    auto quotable = [](char16_t c) { return c >= u' ' && c != u'\'' && c <= 127; };
    size_t i = 0;
    // Line length is counted in units of the string, not in characters written: #233 counts as
    // one.
    size_t lineStart = 0;
    while (i < units.size()) {
      bool lineBreak = false;
      if (quotable(units[i])) {
        const size_t first = i;
        // The first unit is already known to be quotable, so the loop takes it untested and each
        // pass of the outer loop moves forward.
        do {
          ++i;
        } while (i < units.size() && quotable(units[i]) && i - lineStart < kLineLength);
        if (i - lineStart >= kLineLength) lineBreak = true;
        out_ += '\'';
        for (size_t k = first; k < i; ++k) out_ += static_cast<char>(units[k]);
        out_ += '\'';
      } else {
        out_ += "#" + IntToStr(units[i]);
        ++i;
        if (i - lineStart >= kLineLength) lineBreak = true;
      }
      // 100 letters give a run of 64, " +", and a run of 36 on the next line. With 128 the second
      // break falls at the end of the string and is dropped, so no + is left dangling.
      if (lineBreak && i < units.size()) {
        out_ += " +";
        NewLine(nested);
        lineStart = i;
      }
    }
  }

  // Sized once, then filled: "{", each line of up to 32 bytes on a line of its own when there
  // are 32 or more, two hex digits a byte, "}".
  void WriteBinary(const AnsiString& bytes, int level) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const bool multiLine = bytes.size() >= kBinaryBytesPerLine;
    const size_t indent = 2 * static_cast<size_t>(level + 1);
    const size_t lines =
        multiLine ? (bytes.size() + kBinaryBytesPerLine - 1) / kBinaryBytesPerLine : 0;
    const size_t start = out_.size();
    // The loop below writes through a bare pointer, so this sum must match it exactly: two braces,
    // two digits a byte, and CR, LF and indentation for each line. 33 bytes at level 1 take 2 + 66
    // + 2 * (2 + 4) = 80 characters.
    out_.resize(start + 2 + 2 * bytes.size() + lines * (2 + indent));
    // Taken after the resize, which may move the buffer.
    char* p = out_.data() + start;
    *p++ = '{';
    for (size_t i = 0; i < bytes.size(); ++i) {
      if (multiLine && i % kBinaryBytesPerLine == 0) {
        *p++ = '\r';
        *p++ = '\n';
        p = std::fill_n(p, indent, ' ');
      }
      // Unsigned, so that the shift gives an index from 0 to 15: A7 becomes the digits A and 7.
      const auto b = static_cast<unsigned char>(bytes[i]);
      *p++ = kHex[b >> 4];
      *p++ = kHex[b & 15];
    }
    *p = '}';
  }

  AnsiString out_;
  AnsiString property_;  // the property being written, for messages
};

}  // namespace

AnsiString WriteTextForm(const TFormObject& object) { return TTextFormWriter().Write(object); }

void WriteTextForm(const TFormObject& object, TStream& stream) {
  const AnsiString text = WriteTextForm(object);
  stream.WriteBuffer(text.data(), text.size());
}

}  // namespace vcl::form
