#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The lines of a fuzzer's input, split at LF.
inline std::vector<std::string> FuzzLines(const uint8_t* data, size_t size) {
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == '\n')
      lines.emplace_back();
    else
      lines.back() += char(data[i]);
  }
  return lines;
}
