/*
 * Keeps the file as text and parses it afresh on each lookup, with no key table to hold in step.
 * Load fills FLines; reads and writes then go through FindSection and FindKey, whose line
 * positions are good only until FLines next changes. WriteString alters memory alone, so a change
 * reaches the disk only with Save. Failed file calls end in a KvError.
 */
#include "analysis/SettingsIni.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>

#include "log/CaseText.h"
#include "log/KvError.h"

namespace korvane {

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Load and Save set errno to 0 before their file calls, so an older failure is not reported as the
// cause of this one.
std::string Reason() {
  return errno != 0 ? std::string(": ") + std::strerror(errno) : std::string();
}

// The section name of a "[name]" line, or nothing for any other line.
std::optional<std::string_view> SectionName(std::string_view line) {
  line = TrimView(line);
  if (line.empty() || line.front() != '[') return std::nullopt;
  line.remove_prefix(1);
  // Without a closing bracket the rest of the line is the name, so "[Paths" still opens the
  // section Paths.
  return TrimView(line.substr(0, line.find(']')));
}

// The key of a "key=value" line; empty for a line without "=".
std::string_view KeyOf(std::string_view line) {
  const size_t eq = line.find('=');
  return eq == std::string_view::npos ? std::string_view() : TrimView(line.substr(0, eq));
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    lines.emplace_back(text, start, end - start);
    const bool crlf = end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n';
    // A CR LF pair counts as one end: "a\r\nb" gives "a" and "b", while "a\n\nb" keeps the blank
    // line between them.
    start = end + (crlf ? 2 : 1);
  }
  return lines;
}

}  // namespace

void TkvIniFile::Load(const std::string& path) {
  errno = 0;
  FilePtr file(std::fopen(path.c_str(), "rbe"));
  if (!file) throw KvError("Cannot Read File [" + path + "]" + Reason());
  std::string text;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) text.append(buffer, n);
  if (std::ferror(file.get())) throw KvError("Cannot Read File [" + path + "]" + Reason());
  // Assigned only after the whole file was read, so a failed Load leaves the earlier lines in
  // place.
  FLines = SplitLines(text);
}

void TkvIniFile::Save(const std::string& path) const {
  errno = 0;
  FilePtr file(std::fopen(path.c_str(), "wbe"));
  if (!file) throw KvError("Cannot Write File [" + path + "]" + Reason());
  bool ok = true;
  for (const std::string& line : FLines) {
    ok = ok && std::fwrite(line.data(), 1, line.size(), file.get()) == line.size() &&
         std::fwrite("\r\n", 1, 2, file.get()) == 2;
  }
  // fclose writes out what is still buffered, so a full disk may show only here. It stands left of
  // && to run after a failed write too; release keeps FileCloser from closing twice.
  ok = std::fclose(file.release()) == 0 && ok;
  if (!ok) throw KvError("Cannot Write File [" + path + "]" + Reason());
}

std::optional<TkvIniFile::Range> TkvIniFile::FindSection(std::string_view section) const {
  for (size_t i = 0; i < FLines.size(); ++i) {
    const auto name = SectionName(FLines[i]);
    if (!name || !SameText(*name, section)) continue;
    size_t end = i + 1;
    while (end < FLines.size() && !SectionName(FLines[end])) ++end;
    return Range{i, end};
  }
  return std::nullopt;
}

std::optional<size_t> TkvIniFile::FindKey(const Range& range, std::string_view key) const {
  for (size_t i = range.header + 1; i < range.end; ++i) {
    const std::string_view lineKey = KeyOf(FLines[i]);
    if (!lineKey.empty() && SameText(lineKey, key)) return i;
  }
  return std::nullopt;
}

bool TkvIniFile::SectionExists(std::string_view section) const {
  return FindSection(section).has_value();
}

std::optional<std::string> TkvIniFile::Read(std::string_view section, std::string_view key) const {
  const auto range = FindSection(section);
  if (!range) return std::nullopt;
  const auto line = FindKey(*range, key);
  if (!line) return std::nullopt;
  const std::string& text = FLines[*line];
  // FindKey returns only lines with a key, so "=" is present; the first one splits the line and
  // "a=b=c" reads as "b=c".
  return Trim(std::string_view(text).substr(text.find('=') + 1));
}

std::string TkvIniFile::ReadString(std::string_view section, std::string_view key,
                                   const std::string& aDefault) const {
  return Read(section, key).value_or(aDefault);
}

int32_t TkvIniFile::ReadInteger(std::string_view section, std::string_view key,
                                int32_t aDefault) const {
  const auto text = Read(section, key);
  if (!text || text->empty()) return aDefault;
  std::string_view digits = *text;
  if (digits.front() == '+') digits.remove_prefix(1);
  int32_t value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The whole text must be a number that fits: "12x" and "3000000000" both give aDefault.
  return ec == std::errc() && end == digits.data() + digits.size() ? value : aDefault;
}

void TkvIniFile::WriteString(std::string_view section, std::string_view key,
                             std::string_view value) {
  std::string line = std::string(key) + "=" + std::string(value);
  auto range = FindSection(section);
  if (!range) {
    std::string header(1, '[');
    header.append(section).append(1, ']');
    FLines.push_back(std::move(header));
    FLines.push_back(std::move(line));
    return;
  }
  if (const auto at = FindKey(*range, key)) {
    FLines[*at] = std::move(line);
    return;
  }
  // With lines "[A]", "x=1", "" and "[B]", the scan ends at insertAt 2, so the new key lands under
  // "x=1" and the blank line still parts the sections. A section without filled lines takes it
  // right below its header.
  size_t insertAt = range->header + 1;
  for (size_t i = range->header + 1; i < range->end; ++i) {
    if (!TrimView(FLines[i]).empty()) insertAt = i + 1;
  }
  FLines.insert(FLines.begin() + static_cast<std::ptrdiff_t>(insertAt), std::move(line));
}

}  // namespace korvane
