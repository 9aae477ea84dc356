/*
 * Converts a report tree to nested JSON by walking its rows recursively, and supplies the text
 * conversion that other JSON output relies on. The visible columns are worked out once at the top
 * and handed down unchanged to every level. Each cell is read as display text; cells of numeric
 * columns are parsed back to integers where possible, and the others go through JsonText.
 */
#include "cli/ReportJson.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "analysis/ReportTree.h"

namespace korvane {

namespace {

// Well-formed UTF-8 as JSON writers accept it: no overlong forms, no
// surrogates, nothing above U+10FFFF.
bool IsUtf8(const std::string& aText) {
  for (size_t i = 0; i < aText.size();) {
    const auto c = static_cast<unsigned char>(aText[i]);
    size_t extra = 0;
    // Narrowing the second byte is enough to rule out the bad forms: E0 80 80 is overlong, ED A0
    // 80 is a surrogate, and F4 90 80 80 lies above U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;  // range of the second byte
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
      if (c == 0xE0) low = 0xA0;
      if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
      if (c == 0xF0) low = 0x90;
      if (c == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    // Since i is below the size, the subtraction cannot wrap. The check keeps a sequence cut off
    // at the end of the text from being read past it.
    if (aText.size() - i - 1 < extra) return false;
    const auto second = static_cast<unsigned char>(aText[i + 1]);
    if (second < low || second > high) return false;
    for (size_t k = 2; k <= extra; ++k)
      if ((static_cast<unsigned char>(aText[i + k]) & 0xC0) != 0x80) return false;
    i += extra + 1;
  }
  return true;
}

// A grouped number cell ("1,234") as its value; false for any other text.
bool ParseGrouped(const std::string& aText, int64_t& aValue) {
  if (aText.empty()) return false;
  size_t i = aText[0] == '-' ? 1 : 0;
  if (i == aText.size()) return false;
  int64_t value = 0;
  for (; i < aText.size(); ++i) {
    const char c = aText[i];
    if (c == ',') continue;
    // The bound is tested before multiplying, so value * 10 + 9 still fits in 64 bits. A larger
    // number fails here and stays text in the output.
    if (c < '0' || c > '9' || value > (INT64_MAX - 9) / 10) return false;
    value = value * 10 + (c - '0');
  }
  aValue = aText[0] == '-' ? -value : value;
  return true;
}

nlohmann::ordered_json RowsJson(const TkvReportTree& aTree, const TkvReportRow& aParent,
                                const std::vector<size_t>& aFurther) {
  nlohmann::ordered_json rows = nlohmann::ordered_json::array();
  for (const TkvReportRow* row : aParent.Children()) {
    nlohmann::ordered_json item = nlohmann::ordered_json::object();
    item["text"] = JsonText(aTree.CellText(*row, 0));
    if (const std::string suffix = aTree.StaticText(*row); !suffix.empty())
      item["static"] = JsonText(suffix);
    for (size_t column : aFurther) {
      const std::string cell = aTree.CellText(*row, column);
      if (cell.empty()) continue;
      const std::string& header = aTree.Columns[column].Header;
      int64_t value = 0;
      // A numeric column may still hold a cell that does not parse, which is then written as a
      // string under the same header.
      if (aTree.Columns[column].Numeric && ParseGrouped(cell, value))
        item[JsonText(header)] = value;
      else
        item[JsonText(header)] = JsonText(cell);
    }
    item["children"] = RowsJson(aTree, *row, aFurther);
    rows.push_back(std::move(item));
  }
  return rows;
}

}  // namespace

std::string JsonText(const std::string& aText) {
  if (IsUtf8(aText)) return aText;
  std::string utf8;
  utf8.reserve(aText.size() * 2);
  for (char ch : aText) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      utf8 += ch;
    } else {
      // Each byte from 0x80 up becomes two: 0xE9 turns into C3 A9. This is also why twice the
      // input size is enough to reserve.
      utf8 += static_cast<char>(0xC0 | (c >> 6));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return utf8;
}

nlohmann::ordered_json ReportTreeJson(const TkvReportTree& aTree) {
  std::vector<size_t> further = aTree.DisplayOrder();
  // Column 0 is already written as "text", so it is dropped here to avoid showing it again under
  // its header.
  further.erase(std::remove(further.begin(), further.end(), size_t{0}), further.end());
  return RowsJson(aTree, *aTree.Root(), further);
}

}  // namespace korvane
