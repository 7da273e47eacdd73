/*
 * Holds a font's attributes; the setters end in Changed, which calls OnChange if one is set. Only
 * the height is kept: Size is calculated from it in points and is therefore not stored when
 * streaming.
 */
#include <vcl/Graphics.h>

namespace vcl {

namespace {
constexpr const char* kFontStyleNames[] = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};

constexpr TPropInfo kFontProperties[] = {
    WithIdents(IntegerProperty<&TFont::Charset, &TFont::SetCharset>("Charset"), kCharsetIdents),
    WithIdents(IntegerProperty<&TFont::Color, &TFont::SetColor>("Color"), kColorIdents),
    IntegerProperty<&TFont::Height, &TFont::SetHeight>("Height"),
    StringProperty<&TFont::Name, &TFont::SetName>("Name"),
    NotStored(IntegerProperty<&TFont::Size, &TFont::SetSize>("Size")),
    SetProperty<&TFont::Style, &TFont::SetStyle>("Style", kTFontStylesType),
};

// a * b / c rounded half away from zero, as the platform's MulDiv rounds.
int MulDiv(int a, int b, int c) {
  // Widened before multiplying, so large heights do not overflow. The divisor must be positive.
  const long long product = static_cast<long long>(a) * b;
  const long long half = c / 2;
  return static_cast<int>(product >= 0 ? (product + half) / c : (product - half) / c);
}
}  // namespace

constinit const TEnumTypeInfo kTFontStyleType{"TFontStyle", kFontStyleNames};
constinit const TSetTypeInfo kTFontStylesType{"TFontStyles", kTFontStyleType};

constinit const TClassInfo TFont::StaticClassInfo{"TFont", &TPersistent::StaticClassInfo,
                                                  kFontProperties};

void TFont::SetCharset(int v) {
  if (v < 0 || v > 255) throw ERangeError("A character set lies in 0..255, not " + IntToStr(v));
  charset_ = v;
  Changed();
}

void TFont::SetColor(TColor v) {
  color_ = v;
  Changed();
}

void TFont::SetHeight(int v) {
  height_ = v;
  Changed();
}

void TFont::SetName(const AnsiString& v) {
  name_ = v;
  Changed();
}

// The sign flips, so a negative height gives a positive size. At 96 pixels per inch, -11 gives 792
// / 96 = 8.25, rounded to 8.
int TFont::Size() const { return -MulDiv(height_, 72, kScreenPixelsPerInch); }

// At 96 pixels per inch, 8 points give 768 / 72 = 10.67, so the height is -11.
void TFont::SetSize(int points) { SetHeight(-MulDiv(points, kScreenPixelsPerInch, 72)); }

void TFont::SetStyle(TFontStyles v) {
  style_ = v;
  Changed();
}

// Writes the fields directly to report one change instead of five. The listener stays, as OnChange
// is not copied.
void TFont::Assign(const TFont& source) {
  charset_ = source.charset_;
  color_ = source.color_;
  height_ = source.height_;
  name_ = source.name_;
  style_ = source.style_;
  Changed();
}

void TFont::Changed() {
  if (OnChange) OnChange();
}

}  // namespace vcl
