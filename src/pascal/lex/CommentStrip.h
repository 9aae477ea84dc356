#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// Comment removal for configuration text written in source style. `state`
// (0 code, 1 brace comment, 2 parenthesis-star comment, 3 string) carries
// across lines. Compiler directives stay.
std::string StripLineComments(std::string_view s, int32_t& state);

// Strips the comments of every line of `aIn` into `aOut`; failures leave
// `aOut` as far as it got.
void RemoveComments(const std::vector<std::string>* aIn, std::vector<std::string>* aOut,
                    bool keepEmpty, bool trimLeft, bool trimRight);

// Deletes every entry that is empty once trimmed.
void _RemoveSpace(std::vector<std::string>& sl);

}  // namespace korvane
