#pragma once

#include <stdexcept>
#include <string>

namespace korvane {

// The one failure type of the core; its message is the text the user sees.
class KvError : public std::runtime_error {
 public:
  explicit KvError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace korvane
