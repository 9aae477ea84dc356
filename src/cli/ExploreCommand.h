#pragma once

#include <cstdio>
#include <string>

namespace korvane {

class TKVDisplay;

// Loads and parses a form file and prints its DFM Explorer tree, one row a
// line with four blanks per depth level. Returns 0, or 1 when the file
// cannot be read (told on `err`).
int RunExploreCommand(const std::string& file, TKVDisplay* display, std::FILE* out, std::FILE* err);

}  // namespace korvane
