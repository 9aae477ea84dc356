// convert FILE -i -t: rewrites a binary form file in place as a text form
// file; a file that is already text stays as it is.
#include <cstdio>
#include <cstring>
#include <string>

#include "forms/BinaryForm.h"

int main(int argc, char** argv) {
  std::string file;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-i") == 0 || std::strcmp(argv[i], "-t") == 0) continue;
    if (argv[i][0] == '-' || !file.empty()) {
      std::fprintf(stderr, "convert: unknown argument %s\nusage: convert FILE -i -t\n", argv[i]);
      return 2;
    }
    file = argv[i];
  }
  if (file.empty()) {
    std::fprintf(stderr, "usage: convert FILE -i -t\n");
    return 2;
  }
  std::string error;
  const int status = korvane::ConvertFormFile(file, error);
  if (status != 0) std::fprintf(stderr, "convert: %s\n", error.c_str());
  return status;
}
