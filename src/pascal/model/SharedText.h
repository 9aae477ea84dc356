#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

namespace korvane {

// A text many objects hold alike, such as a declared type ("Integer",
// "array of Byte"): one copy for the whole process, and a pointer in each
// object instead of a string of its own. Millions of objects hold one and
// most hold none, so an empty text costs a pointer and no copy. Texts are
// kept for the life of the process; their number is bounded by the distinct
// texts of the code analysed.
class TkvSharedText {
 public:
  TkvSharedText() = default;
  TkvSharedText(std::string_view aText) : FText(Intern(aText)) {}
  TkvSharedText(const std::string& aText) : TkvSharedText(std::string_view(aText)) {}
  TkvSharedText(const char* aText) : TkvSharedText(std::string_view(aText)) {}

  const std::string& str() const { return *FText; }
  operator const std::string&() const { return *FText; }
  operator std::string_view() const { return *FText; }
  bool empty() const { return FText->empty(); }
  size_t size() const { return FText->size(); }
  const char* c_str() const { return FText->c_str(); }
  void clear() { FText = &Empty(); }

  friend bool operator==(const TkvSharedText& a, const TkvSharedText& b) {
    return a.FText == b.FText;
  }
  friend bool operator==(const TkvSharedText& a, std::string_view b) { return *a.FText == b; }
  friend bool operator==(const TkvSharedText& a, const std::string& b) { return *a.FText == b; }
  friend bool operator==(const TkvSharedText& a, const char* b) { return *a.FText == b; }

 private:
  static const std::string& Empty();
  static const std::string* Intern(std::string_view aText);
  const std::string* FText = &Empty();
};

std::ostream& operator<<(std::ostream& aOut, const TkvSharedText& aText);

}  // namespace korvane
