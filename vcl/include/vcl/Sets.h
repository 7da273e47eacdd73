// Sets of enumeration values: what a set property holds (Font.Style = [fsBold, fsItalic]).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <type_traits>

#include <vcl/SysUtils.h>

namespace vcl {

// The most elements a set holds: the ordinals 0 to 63.
inline constexpr int kMaxSetElements = 64;

// A set of the values of the enumeration E, e.g. using TFontStyles = vcl::TSet<TFontStyle>.
// Bit i of Mask() is the element of ordinal i. Naming an element whose ordinal lies outside 0 to
// 63 throws ERangeError; in a constant expression it does not compile.
template <class E>
class TSet {
  static_assert(std::is_enum_v<E>, "vcl::TSet holds the values of an enumeration");

 public:
  // The enumeration whose values the set holds.
  using TElement = E;

  constexpr TSet() = default;
  // The set of the values listed.
  constexpr TSet(std::initializer_list<E> elements) {
    for (E e : elements) bits_ |= Bit(e);
  }
  // Any mask is taken as it is, bits without an enumerator included.
  static constexpr TSet FromMask(std::uint64_t mask) {
    TSet s;
    s.bits_ = mask;
    return s;
  }

  // The set as a bit mask: bit i is the value of ordinal i.
  constexpr std::uint64_t Mask() const { return bits_; }
  // Whether the set is empty.
  constexpr bool Empty() const { return bits_ == 0; }
  // Whether e is in the set.
  constexpr bool Contains(E e) const { return (bits_ & Bit(e)) != 0; }
  // Adds e.
  constexpr TSet& Include(E e) {
    bits_ |= Bit(e);
    return *this;
  }
  // Removes e.
  constexpr TSet& Exclude(E e) {
    bits_ &= ~Bit(e);
    return *this;
  }

  // Union, difference and intersection.
  friend constexpr TSet operator+(TSet a, TSet b) { return FromMask(a.bits_ | b.bits_); }
  // The values of a not in b.
  friend constexpr TSet operator-(TSet a, TSet b) { return FromMask(a.bits_ & ~b.bits_); }
  // The values in both.
  friend constexpr TSet operator*(TSet a, TSet b) { return FromMask(a.bits_ & b.bits_); }
  // Equal when they hold the same values.
  friend constexpr bool operator==(TSet, TSet) = default;

 private:
  static constexpr std::uint64_t Bit(E e) {
    const auto ordinal = static_cast<std::int64_t>(static_cast<std::underlying_type_t<E>>(e));
    if (ordinal < 0 || ordinal >= kMaxSetElements)
      throw ERangeError("the ordinal " + IntToStr(ordinal) + " is outside the 0 to 63 of a set");
    return std::uint64_t{1} << ordinal;
  }

  std::uint64_t bits_ = 0;
};

// Whether a type is a TSet: false here ...
template <class>
inline constexpr bool kIsSet = false;
// ... and true for a TSet.
template <class E>
inline constexpr bool kIsSet<TSet<E>> = true;

}  // namespace vcl
