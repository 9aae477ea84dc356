/*
 * Turns the parsed lines back into text, as a list of strings, as one string or as a file on disk.
 * Each method walks Lines in order and takes the full text of a line, so ignored tokens are
 * included and control characters appear in their rewritten form.
 */
#include <cstdio>
#include <memory>

#include "log/KvError.h"
#include "pascal/source/PasFile.h"

namespace korvane {

void TkvPasFile::FileToStringList(std::vector<std::string>& slFile) {
  try {
    Log(nullptr, "ToStringList", DISPLAY_TYPE::dsDebug);
    // Lines are appended after whatever the list already holds.
    slFile.reserve(slFile.size() + Lines.size());
    for (const TkvPasLine* line : Lines) slFile.push_back(line->FullText());
  } catch (const std::exception& e) {
    std::string msg = std::string("FileToStringList: ") + e.what();
    Log(nullptr, msg, DISPLAY_TYPE::dsWarning);
    throw KvError(msg);
  }
}

std::string TkvPasFile::FileToText() {
  try {
    std::string text;
    for (const TkvPasLine* line : Lines) {
      text += line->FullTextView();
      text += "\r\n";
    }
    return text;
  } catch (const std::exception& e) {
    throw KvError(std::string("FileToText: ") + e.what());
  }
}

void TkvPasFile::SaveLineToFile(const std::string& aFile) {
  try {
    if (LogPasses(DISPLAY_TYPE::dsDebug))
      Log(nullptr, "SaveLineToFile: " + aFile, DISPLAY_TYPE::dsDebug);
    // Binary mode keeps the C runtime from translating the line ends written below.
    std::unique_ptr<FILE, int (*)(FILE*)> out(std::fopen(aFile.c_str(), "wb"), &std::fclose);
    if (!out) throw KvError("Cannot Create File " + aFile);
    for (const TkvPasLine* line : Lines) {
      std::string_view text = line->FullTextView();
      if (std::fwrite(text.data(), 1, text.size(), out.get()) != text.size() ||
          std::fwrite("\r\n", 1, 2, out.get()) != 2)
        throw KvError("Cannot Write File " + aFile);
    }
    // Buffered bytes may fail to reach the disk only at closing, so that result counts too;
    // release() prevents a second close.
    if (std::fclose(out.release()) != 0) throw KvError("Cannot Write File " + aFile);
  } catch (const std::exception& e) {
    throw KvError(std::string("SaveLineToFile: ") + e.what());
  }
}

}  // namespace korvane
