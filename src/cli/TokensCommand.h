#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace korvane {

class TKVDisplay;
class TkvPasFile;

// Writes one line per token of `file`: line number, index, type number,
// type name and text, separated by TABs.
void WriteTokenDump(const TkvPasFile& file, std::FILE* out);

// Loads each file and dumps its tokens to `out`; a file that cannot be
// loaded is reported on `err`. Returns the exit status.
int RunTokensCommand(const std::vector<std::string>& files, TKVDisplay* display, std::FILE* out,
                     std::FILE* err);

}  // namespace korvane
