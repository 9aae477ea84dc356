// convert FILE -i -t: rewrites a binary form file in place as a text form.
// convert FILE -i -b [-r]: rewrites a text form file in place as a binary
// form, with the resource header a compiler writes when -r is given.
// A file already in the asked form stays as it is.
#include <cstdio>
#include <cstring>
#include <string>

#include "forms/BinaryForm.h"

namespace {

constexpr const char* kUsage = "usage: convert FILE -i -t | convert FILE -i -b [-r]\n";

}  // namespace

int main(int argc, char** argv) {
  std::string file;
  bool toBinary = false, toText = false, resource = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-i") == 0) continue;
    if (std::strcmp(argv[i], "-t") == 0) {
      toText = true;
    } else if (std::strcmp(argv[i], "-b") == 0) {
      toBinary = true;
    } else if (std::strcmp(argv[i], "-r") == 0) {
      resource = true;
    } else if (argv[i][0] == '-' || !file.empty()) {
      std::fprintf(stderr, "convert: unknown argument %s\n%s", argv[i], kUsage);
      return 2;
    } else {
      file = argv[i];
    }
  }
  if (file.empty() || (toBinary && toText) || (resource && !toBinary)) {
    std::fprintf(stderr, "%s", kUsage);
    return 2;
  }
  const korvane::TFormTarget target = !toBinary  ? korvane::TFormTarget::Text
                                      : resource ? korvane::TFormTarget::BinaryResource
                                                 : korvane::TFormTarget::Binary;
  std::string error;
  const int status = korvane::ConvertFormFile(file, error, target);
  if (status != 0) std::fprintf(stderr, "convert: %s\n", error.c_str());
  return status;
}
