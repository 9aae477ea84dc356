#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// A profile (INI) file held as its lines, so that writing a few keys keeps
// every other line - foreign sections, foreign keys, comments, blank lines -
// where it stood. Section names and keys compare blind to ASCII case; the
// first section and the first key of a name win, as profile readers do.
class TkvIniFile {
 public:
  // Replaces the lines with those of `path` (CR LF, LF or CR ends).
  // Throws KvError when the file cannot be read.
  void Load(const std::string& path);
  // Writes every line, each ended by CR LF. Throws KvError on failure.
  void Save(const std::string& path) const;

  bool SectionExists(std::string_view section) const;
  // The value of `key`, trimmed; nothing when the section or key is missing.
  std::optional<std::string> Read(std::string_view section, std::string_view key) const;
  std::string ReadString(std::string_view section, std::string_view key,
                         const std::string& aDefault) const;
  // `aDefault` when the key is missing or its value is not a decimal number.
  int32_t ReadInteger(std::string_view section, std::string_view key, int32_t aDefault) const;

  // Replaces the key's line where it stands; a new key goes after the last
  // non-blank line of its section, a new section at the end of the file.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);

  const std::vector<std::string>& Lines() const { return FLines; }

 private:
  struct Range {
    size_t header;
    size_t end;  // one past the section's last line
  };
  std::optional<Range> FindSection(std::string_view section) const;
  std::optional<size_t> FindKey(const Range& range, std::string_view key) const;

  std::vector<std::string> FLines;
};

}  // namespace korvane
