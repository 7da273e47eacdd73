#include "RecipientCells.h"

#include <algorithm>

namespace faxbridge {

namespace {
// Positions count from 1; 0 is "not found".
using Position = size_t;
constexpr Position kNotFound = 0;

// The position of the n-th ch at or after from, or kNotFound; the scan stops at the end of s.
Position NthPos(const AnsiString& s, char ch, int n, Position from) {
  for (Position p = std::max<Position>(from, 1); p <= s.size(); ++p)
    if (s[p - 1] == ch && --n == 0) return p;
  return kNotFound;
}

// The text from position a to position b, both inside s; empty when b is before a.
AnsiString Copy(const AnsiString& s, Position a, std::ptrdiff_t b) {
  a = std::max<Position>(a, 1);
  if (b < static_cast<std::ptrdiff_t>(a)) return {};
  const Position last = std::min(static_cast<Position>(b), s.size());
  if (last < a) return {};
  return s.substr(a - 1, last - a + 1);
}

bool CommaAt(const AnsiString& s, Position p) { return p >= 1 && p <= s.size() && s[p - 1] == ','; }

std::ptrdiff_t Before(Position p, std::ptrdiff_t by) { return static_cast<std::ptrdiff_t>(p) - by; }
}  // namespace

RecipientCells ParseRecipientCells(const AnsiString& s) {
  RecipientCells cells;
  const Position q1 = NthPos(s, '"', 1, 1);
  const Position c1 = NthPos(s, ',', 1, 1);
  const Position c3 = NthPos(s, ',', 3, 1);

  cells.FaxNo = Copy(s, q1 + 1, Before(c1, 2));

  Position b = c3;
  if (!CommaAt(s, c3 + 1)) {
    const Position k = NthPos(s, '"', 1, c3 + 2);
    if (k != kNotFound) {
      cells.Name = Copy(s, c3 + 2, Before(k, 1));
      b = k;
    } else {  // no closing quote: the scan ended at the end of the record, the cell stays blank
      b = s.size();
    }
  }

  if (!CommaAt(s, b + 2)) {
    const Position m = NthPos(s, '"', 2, b + 1);
    // Fewer than two double quotes after b: the cell stays blank.
    if (m != kNotFound) cells.Company = Copy(s, b + 3, Before(m, 1));
  }
  return cells;
}

}  // namespace faxbridge
