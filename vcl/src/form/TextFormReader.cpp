/*
 * Builds the tree of a form from its text by recursive descent: ReadObject reads properties and
 * child objects, ReadProperty a name and a value, and ReadValue goes on into lists and
 * collections, whose items hold properties again. Each of these starts with its first token
 * current and returns with the token after its last one current. All share one lexer, one memory
 * budget and one nesting depth. An error throws out of the whole descent, so no partial form is
 * returned.
 */
#include <vector>

#include "DecimalFloat.h"
#include "ReadBudget.h"
#include "StreamPosition.h"
#include "TextForm.h"
#include "TextFormLexer.h"

namespace vcl::form {

namespace {

// The words that open an object. Written after &, they are ordinary names.
bool IsObjectKeyword(const TToken& t) {
  return t.IsKeyword("object") || t.IsKeyword("inherited") || t.IsKeyword("inline");
}

class TTextFormReader {
 public:
  // The budget grows with the length of the text in bytes.
  explicit TTextFormReader(std::string_view text) : lexer_(text), budget_(text.size()) {}

  TFormObject ReadForm() {
    TFormObject object = ReadObject();
    if (Current().Kind != TTokenKind::End) Fail("text follows the end of the form");
    return object;
  }

 private:
  const TToken& Current() const { return lexer_.Current(); }
  // Blames the current token, so a check must come before Next() moves past what it is about.
  // Where that is too late, lexer_.Fail is called with a saved place.
  [[noreturn]] void Fail(const AnsiString& what) const { lexer_.Fail(Current().Place, what); }
  [[noreturn]] void Expected(const AnsiString& what) const {
    Fail("expected " + what + ", found " + Describe(Current()));
  }

  static AnsiString Describe(const TToken& t) {
    switch (t.Kind) {
      case TTokenKind::End:
        return "the end of the text";
      case TTokenKind::Identifier:
        return t.Text;
      case TTokenKind::Integer:
      case TTokenKind::Float:
        return "the number " + t.Text;
      case TTokenKind::String:
        return "a string";
      case TTokenKind::Symbol:
        return "'" + t.Text + "'";
    }
    return "something else";
  }

  void ExpectSymbol(char symbol) {
    if (!Current().Is(symbol)) Expected("'" + AnsiString(1, symbol) + "'");
    lexer_.Next();
  }

  // The lexer joins dotted names into one token, which only property names may be. Class names,
  // object names and set elements are refused here when they have a dot.
  AnsiString SimpleIdentifier(const char* what) {
    if (Current().Kind != TTokenKind::Identifier || Current().Text.find('.') != AnsiString::npos)
      Expected(what);
    AnsiString name = Current().Text;
    lexer_.Next();
    return name;
  }

  void Charge(std::uint64_t bytes) {
    if (!budget_.Charge(bytes)) Fail(budget_.Exceeded());
  }

  void Enter() {
    // Objects, lists and collections share the count: the 200th level is accepted, the 201st
    // refused. This bounds the recursion. An error skips Leave(), which does no harm as the reader
    // is then given up.
    if (++depth_ > kMaxNesting) Fail("objects or values nest too deeply");
  }
  void Leave() { --depth_; }

  // "[n]" after an object's class or a collection's "item".
  TFormValue Order() {
    // Passes the '[', which the caller has checked.
    lexer_.Next();
    if (Current().Kind != TTokenKind::Integer) Expected("an integer");
    if (Current().Integer < INT32_MIN || Current().Integer > INT32_MAX)
      Fail("the position does not fit in 32 bits");
    // Gives the smallest tag that holds the number. Both the child position and the item order
    // keep that tag.
    TFormValue v = IntegerValue(Current().Integer);
    v.Place = Current().Place;
    lexer_.Next();
    ExpectSymbol(']');
    return v;
  }

  TFormObject ReadObject() {
    Enter();
    TFormObject object;
    object.Place = Current().Place;
    // The three opening words differ only in the flag they set; a plain object has none.
    if (Current().IsKeyword("inherited"))
      object.Flags = ffInherited;
    else if (Current().IsKeyword("inline"))
      object.Flags = ffInline;
    else if (!Current().IsKeyword("object"))
      Expected("object, inherited or inline");
    lexer_.Next();
    // Whether this is a name or a class shows only at the next token. "object Button1: TButton"
    // has both, and the first identifier moves to Name; in "object TButton" it stays the class and
    // Name is empty.
    object.ClassName = SimpleIdentifier("an object name or a class name");
    if (Current().Is(':')) {
      lexer_.Next();
      object.Name = object.ClassName;
      object.ClassName = SimpleIdentifier("a class name");
    }
    Charge(sizeof(TFormObject) + object.Name.size() + object.ClassName.size());
    if (Current().Is('[')) {
      object.Flags |= ffChildPos;
      const TFormValue position = Order();
      // The cast loses nothing, as Order() has checked the 32-bit range.
      object.ChildPos = {position.Type, static_cast<std::int32_t>(position.Integer)};
    }
    // Properties come before children: once a child has been read, a property is an error at the
    // check for end. A property whose name is one of these keywords has to be written with &.
    while (Current().Kind == TTokenKind::Identifier && !IsObjectKeyword(Current()) &&
           !Current().IsKeyword("end"))
      object.Properties.push_back(ReadProperty());
    while (IsObjectKeyword(Current())) object.Children.push_back(ReadObject());
    if (!Current().IsKeyword("end")) Expected("a property, an object or end");
    lexer_.Next();
    Leave();
    return object;
  }

  TFormProperty ReadProperty() {
    // The size of a property includes its value, so ReadValue charges only for what that value
    // holds beyond itself.
    Charge(sizeof(TFormProperty) + Current().Text.size());
    TFormProperty property;
    property.Place = Current().Place;
    property.Name = Current().Text;
    // Collection items have properties of their own, so this may run inside another property.
    // Putting the outer name back lets later errors name the right one.
    const AnsiString outer = lexer_.Property();
    lexer_.SetProperty(property.Name);
    lexer_.Next();
    ExpectSymbol('=');
    property.Value = ReadValue();
    lexer_.SetProperty(outer);
    return property;
  }

  TFormValue ReadValue() {
    // Refers to the lexer's own token, which Next() overwrites. Whatever is needed from it, the
    // place included, must be copied first.
    const TToken& t = Current();
    TFormValue v;
    switch (t.Kind) {
      case TTokenKind::Integer:
        v = IntegerValue(t.Integer);
        v.Place = t.Place;
        lexer_.Next();
        return v;
      case TTokenKind::Float:
        v = FloatValue(t);
        lexer_.Next();
        return v;
      case TTokenKind::String:
        return ReadString();
      case TTokenKind::Identifier:
        // An escaped name skips IdentValue, so &True stays an identifier with the text True and
        // does not become vaTrue.
        if (t.Escaped) {
          v.Type = TValueType::vaIdent;
          v.Bytes = t.Text;
        } else {
          v = IdentValue(t.Text);
        }
        v.Place = t.Place;
        lexer_.Next();
        return v;
      case TTokenKind::Symbol:
        if (t.Is('[')) return ReadSet();
        if (t.Is('(')) return ReadList();
        if (t.Is('{')) {
          v.Type = TValueType::vaBinary;
          v.Place = t.Place;
          // ReadBinary has already moved past the '}', hence no Next() here.
          v.Bytes = lexer_.ReadBinary();
          // Charged afterwards, as the size is known only now; the bytes are at most half as many
          // as the characters of the text.
          Charge(v.Bytes.size());
          return v;
        }
        if (t.Is('<')) return ReadCollection();
        break;
      case TTokenKind::End:
        break;
    }
    // Reached for the end of the text and for symbols that begin no value, such as ')' or '='.
    Expected("a value");
  }

  // Converts the token's text, which has no suffix, and lets the suffix choose the format. It must
  // run before Next(), as its errors point at the current token.
  TFormValue FloatValue(const TToken& t) const {
    TFormValue v;
    v.Place = t.Place;
    detail::TDecimal number;
    if (!detail::ParseDecimal(t.Text, number)) Fail("invalid number " + t.Text);
    if (t.Suffix == 'c') {
      // Amounts are written as the stored integer, the amount times 10000.
      v.Type = TValueType::vaCurrency;
      // 12345c is stored as 12345, the amount 1.2345.
      if (!detail::RoundToInteger(number, v.Integer)) Fail("the currency amount is out of range");
      return v;
    }
    // Without a suffix a number is extended: 1.5 fills ten bytes of Float, 1.5s four and 1.5d
    // eight.
    detail::TFloatFormat format = detail::TFloatFormat::Extended;
    v.Type = TValueType::vaExtended;
    if (t.Suffix == 's') {
      format = detail::TFloatFormat::Single;
      v.Type = TValueType::vaSingle;
    } else if (t.Suffix == 'd') {
      format = detail::TFloatFormat::Double;
      v.Type = TValueType::vaDate;
    }
    if (!detail::EncodeFloat(number, format, v.Float.data())) Fail("the number is out of range");
    return v;
  }

  // A string and its continuations: 'abc' + 'def'. Narrow unless a part is wide.
  TFormValue ReadString() {
    TFormValue v;
    v.Place = Current().Place;
    // Moves the text out without a copy. The token is unusable until the Next() below.
    TToken first = lexer_.Take();
    lexer_.Next();
    AnsiString bytes = std::move(first.Text);
    std::u16string units = std::move(first.Units);
    bool wide = first.Wide;
    while (Current().Is('+')) {
      lexer_.Next();
      if (Current().Kind != TTokenKind::String) Expected("a string after +");
      const TToken& part = Current();
      // The first wide part turns the narrow bytes collected so far into code units of the same
      // value, as the lexer does within one token. Later narrow parts are widened as they are
      // added.
      if (part.Wide && !wide) {
        wide = true;
        units.assign(bytes.size(), u'\0');
        for (size_t i = 0; i < bytes.size(); ++i)
          units[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[i]));
        bytes.clear();
      }
      if (!wide)
        bytes += part.Text;
      else if (part.Wide)
        units += part.Units;
      else
        for (char c : part.Text) units += static_cast<char16_t>(static_cast<unsigned char>(c));
      lexer_.Next();
    }
    // A code unit takes two bytes.
    Charge(wide ? 2 * units.size() : bytes.size());
    if (wide) {
      v.Type = TValueType::vaWString;
      v.Wide = std::move(units);
      return v;
    }
    // The assignment below replaces the whole value, its place included.
    const TFormPlace place = v.Place;
    v = StringValue(std::move(bytes));
    v.Place = place;
    return v;
  }

  TFormValue ReadSet() {
    TFormValue v;
    v.Type = TValueType::vaSet;
    v.Place = Current().Place;
    lexer_.Next();
    // An empty set is allowed here. After a comma an element must follow, so [a,] is refused.
    if (Current().Is(']')) {
      lexer_.Next();
      return v;
    }
    for (;;) {
      Charge(sizeof(AnsiString) + Current().Text.size());
      // Elements are kept in the order written, repeated ones included.
      v.Set.push_back(SimpleIdentifier("a set element"));
      if (Current().Is(']')) break;
      ExpectSymbol(',');
    }
    lexer_.Next();
    return v;
  }

  TFormValue ReadList() {
    Enter();
    TFormValue v;
    v.Type = TValueType::vaList;
    v.Place = Current().Place;
    lexer_.Next();
    // Items have no separator but blanks: ('a' 'b') holds two strings, ('a' + 'b') one.
    while (!Current().Is(')')) {
      if (Current().Kind == TTokenKind::End) Expected("')'");
      Charge(sizeof(TFormValue));
      TFormValue item = ReadValue();
      // In the binary form a vaNull tag ends a list, so an item of that type would cut it short.
      // The saved place is used because the current token is already the next one.
      if (item.Type == TValueType::vaNull)
        lexer_.Fail(item.Place, "Null cannot be an item of a list");
      v.List.push_back(std::move(item));
    }
    lexer_.Next();
    Leave();
    return v;
  }

  TFormValue ReadCollection() {
    Enter();
    TFormValue v;
    v.Type = TValueType::vaCollection;
    v.Place = Current().Place;
    lexer_.Next();
    while (!Current().Is('>')) {
      if (!Current().IsKeyword("item")) Expected("item or '>'");
      Charge(sizeof(TFormItem));
      TFormItem item;
      item.Place = Current().Place;
      lexer_.Next();
      // The position is optional; without it Order stays empty, which differs from a position of
      // 0.
      if (Current().Is('[')) item.Order = Order();
      // Each item closes with its own end, and '>' closes the collection: <item end item end> has
      // two items without properties. Only end is special here, so object or item can name a
      // property.
      while (!Current().IsKeyword("end")) {
        if (Current().Kind != TTokenKind::Identifier) Expected("a property or end");
        item.Properties.push_back(ReadProperty());
      }
      lexer_.Next();
      v.Items.push_back(std::move(item));
    }
    lexer_.Next();
    Leave();
    return v;
  }

  TTextFormLexer lexer_;
  TReadBudget budget_;
  int depth_ = 0;
};

}  // namespace

TFormObject ReadTextForm(std::string_view text) { return TTextFormReader(text).ReadForm(); }

// On success the stream is at its end, on failure back where it was. The temporary that holds the
// bytes lives until the inner call returns, and the form keeps its own copies of the text.
TFormObject ReadTextForm(TStream& stream) {
  return detail::RestoringPosition(
      stream, [&] { return ReadTextForm(detail::TRestOfStream(stream).Bytes()); });
}

}  // namespace vcl::form
