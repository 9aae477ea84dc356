/*
 * Names viewer exports and writes their lines to disk. WriteExportFile builds the whole text under
 * a temporary name and renames it only once the stream has reported no error.
 */
#include "analysis/ViewExport.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "log/CaseText.h"
#include "log/KvError.h"

namespace korvane {

std::string ExportFileName(const std::string& aPrefix, const std::string& aProject,
                           const std::string& aName) {
  return aPrefix + "_" + aProject + "_" + aName + ".Txt";
}

std::string MissingExportName(const std::string& aObjectName) {
  return SameText(aObjectName, "Missing Units") ? std::string("All Units") : aObjectName;
}

void WriteExportFile(const std::string& aPath, const std::vector<std::string>& sl) {
  namespace fs = std::filesystem;
  const fs::path target(aPath);
  fs::path temp = target;
  temp += ".tmp";
  {
    // Binary mode keeps the CR LF written below from being translated again on Windows.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) throw KvError("Unable to create " + temp.string());
    for (const std::string& line : sl) {
      out.write(line.data(), std::streamsize(line.size()));
      out.write("\r\n", 2);
    }
    // Brings errors of still buffered text to light before the check.
    out.flush();
    if (!out) {
      // Windows does not delete a file that is still open, so the stream is closed first.
      out.close();
      std::error_code ignored;
      fs::remove(temp, ignored);
      throw KvError("Unable to write " + temp.string());
    }
  }
  std::error_code ec;
  fs::rename(temp, target, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(temp, ignored);
    throw KvError("Unable to replace " + aPath + ": " + ec.message());
  }
}

}  // namespace korvane
