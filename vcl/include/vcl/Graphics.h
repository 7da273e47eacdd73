// Colours and fonts: what controls draw their text with.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include <vcl/Classes.h>
#include <vcl/Sets.h>

namespace vcl {

// An RGB value (0x00BBGGRR), or a system colour: kSystemColor with the system's colour index.
using TColor = std::int32_t;
inline constexpr TColor kSystemColor = static_cast<TColor>(0x80000000u);
inline constexpr TColor clWindowText = kSystemColor | 8;
inline constexpr TColor clBtnFace = kSystemColor | 15;
inline constexpr TColor clWindow = kSystemColor | 5;
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
// The colour identifiers a form file may name.
inline constexpr TIdentMapEntry kColorIdents[] = {
    {clBlack, "clBlack"},     {clWhite, "clWhite"},           {clWindow, "clWindow"},
    {clBtnFace, "clBtnFace"}, {clWindowText, "clWindowText"},
};

// Character sets of a font; a form file names them as the Windows constants (DEFAULT_CHARSET).
inline constexpr int kAnsiCharset = 0;
inline constexpr int kDefaultCharset = 1;
inline constexpr int kSymbolCharset = 2;
inline constexpr int kOemCharset = 255;
// The names of the character sets, for the Charset property.
inline constexpr TIdentMapEntry kCharsetIdents[] = {
    {kAnsiCharset, "ANSI_CHARSET"},
    {kDefaultCharset, "DEFAULT_CHARSET"},
    {kSymbolCharset, "SYMBOL_CHARSET"},
    {kOemCharset, "OEM_CHARSET"},
};

// A font's styles.
enum class TFontStyle : std::uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };
// A set of them.
using TFontStyles = TSet<TFontStyle>;
// The type information of TFontStyle and of TFontStyles.
extern const TEnumTypeInfo kTFontStyleType;
extern const TSetTypeInfo kTFontStylesType;

// The pixels per inch that sizes in points are converted at.
inline constexpr int kScreenPixelsPerInch = 96;

// A font: face, character height, style and colour. Height is negative for the character height
// in pixels (-11 is 11 pixels), as form files store it; Size is the same in points.
class TFont : public TPersistent {
 public:
  static const TClassInfo StaticClassInfo;
  const TClassInfo& ClassInfo() const override { return StaticClassInfo; }

  // The character set.
  int Charset() const { return charset_; }
  void SetCharset(int v);
  // The colour.
  TColor Color() const { return color_; }
  void SetColor(TColor v);
  // The height in pixels.
  int Height() const { return height_; }
  void SetHeight(int v);
  // The face name.
  const AnsiString& Name() const { return name_; }
  void SetName(const AnsiString& v);
  // The size in points, worked out from Height and set through it.
  int Size() const;
  void SetSize(int points);
  // The styles.
  TFontStyles Style() const { return style_; }
  void SetStyle(TFontStyles v);

  // Copies every attribute of source; one change notice.
  void Assign(const TFont& source);
  // Equal when every property is.
  friend bool operator==(const TFont& a, const TFont& b) {
    return a.charset_ == b.charset_ && a.color_ == b.color_ && a.height_ == b.height_ &&
           a.name_ == b.name_ && a.style_ == b.style_;
  }

  // Called after each change; the control that owns the font keeps its text in step.
  std::function<void()> OnChange;

 private:
  void Changed();

  int charset_ = kDefaultCharset;
  TColor color_ = clWindowText;
  int height_ = -11;
  AnsiString name_ = "MS Sans Serif";
  TFontStyles style_;
};

}  // namespace vcl
