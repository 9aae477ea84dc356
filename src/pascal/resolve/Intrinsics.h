#pragma once

#include <string_view>

namespace korvane {

// Whether `aName` is a routine or constant the compiler provides without a
// declaration (Length, SizeOf, Exit, Inc, True, ...), compared blind to case.
bool IsIntrinsicName(std::string_view aName);

}  // namespace korvane
