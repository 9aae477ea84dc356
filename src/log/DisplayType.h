#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace korvane {

// Message levels; a message shows when the display's level is at least its own.
enum class DISPLAY_TYPE : uint8_t { dsNone, dsError, dsWarning, dsInfo, dsDebug, dsFull };

inline constexpr std::array<std::string_view, 6> DisplayTypeNames = {"None", "Error", "Warning",
                                                                     "Info", "Debug", "Full"};

inline std::string_view DisplayTypeName(DISPLAY_TYPE aType) {
  const auto index = static_cast<size_t>(aType);
  return index < DisplayTypeNames.size() ? DisplayTypeNames[index] : std::string_view();
}

}  // namespace korvane
