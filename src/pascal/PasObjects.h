#pragma once

#include <string>

namespace korvane {

class TkvPasFile;

// Base of every declaration object.
class TkvPasBaseObject {
 public:
  virtual ~TkvPasBaseObject() = default;
  std::string FName;
  std::string Name() const { return FName; }
};

}  // namespace korvane
