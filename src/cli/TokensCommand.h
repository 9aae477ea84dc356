#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace korvane {

class TKVDisplay;
class TkvPasFile;

struct TokensOptions {
  // Run the directive pass first and add the ignored flag to every line.
  bool directives = false;
  std::vector<std::string> searchPath;
  std::vector<std::string> systemPath;
  // The definitions file; "" for kvdefs.ini beside the program.
  std::string definitionsFile;
};

// Writes one line per token of `file`: line number, index, type number,
// type name and text (and the ignored flag when asked), separated by TABs.
void WriteTokenDump(const TkvPasFile& file, bool withIgnored, std::FILE* out);

// Loads each file and dumps its tokens to `out`; a file that cannot be
// loaded is reported on `err`. Returns the exit status.
int RunTokensCommand(const std::vector<std::string>& files, const TokensOptions& options,
                     TKVDisplay* display, std::FILE* out, std::FILE* err);

}  // namespace korvane
