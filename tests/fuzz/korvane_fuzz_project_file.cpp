// Feeds arbitrary bytes to the project-file reader as each kind of project
// file and checks that it either reads them or throws its own error, and
// that what it reads holds no empty entries.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "project/ProjectFile.h"

using namespace korvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char* const kNames[] = {"/p/A.dproj", "/p/G.groupproj", "/p/L.lpi", "/p/K.lpk"};
  if (size == 0) return 0;
  const std::string path = kNames[data[0] % 4];
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  TkvProjectChoice choice;
  choice.config = (data[0] & 4) ? "Release" : "";
  choice.platform = (data[0] & 8) ? "Win64" : "";
  choice.environment = [](const std::string& name) -> std::optional<std::string> {
    if (name == "ROOT") return std::string("/root");
    return std::nullopt;
  };
  try {
    const TkvProjectFile p = ReadProjectText(text, path, choice);
    for (const auto* list : {&p.searchPath, &p.includePath, &p.defines, &p.unitScopes})
      for (const std::string& entry : *list)
        if (entry.empty()) std::abort();
  } catch (const TkvProjectFileError&) {
  }
  return 0;
}
