#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "log/CaseText.h"

namespace korvane {

extern const std::string_view SystemTypeNames[39];
extern const std::string_view ReservedWords[64];
extern const std::string_view DirectiveWords[59];

bool IsReservedWord(std::string_view s);
// The same for text known to have no surrounding blanks.
bool IsReservedWordExact(std::string_view s);
bool IsDirectiveWord(std::string_view s);
bool IsSystemTypeName(std::string_view s);
bool IsIdentifier(std::string_view s);

}  // namespace korvane
