#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string_view>

namespace korvane {

// One of the few texts the program gives its objects (class names, kinds of
// object), kept as its place in a table the whole process shares. Bodies hold
// millions of objects: two bytes each instead of a sixteen-byte view. The
// table keeps every text it is given, so a view of one stays valid.
class TkvConstText {
 public:
  TkvConstText() = default;
  TkvConstText(std::string_view aText) : FId(Intern(aText)) {}
  TkvConstText(const char* aText) : TkvConstText(std::string_view(aText)) {}

  std::string_view View() const;
  operator std::string_view() const { return View(); }
  bool empty() const { return FId == 0; }
  size_t size() const { return View().size(); }

  friend bool operator==(TkvConstText a, TkvConstText b) { return a.FId == b.FId; }
  friend bool operator==(TkvConstText a, std::string_view b) { return a.View() == b; }
  friend bool operator==(TkvConstText a, const char* b) { return a.View() == b; }

 private:
  static uint16_t Intern(std::string_view aText);
  // 0 is the empty text.
  uint16_t FId = 0;
};

std::ostream& operator<<(std::ostream& aOut, TkvConstText aText);

}  // namespace korvane
