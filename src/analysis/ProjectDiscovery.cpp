#include "analysis/ProjectDiscovery.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string_view>
#include <system_error>
#include <utility>

#include "log/CaseText.h"

namespace korvane {

namespace {

namespace fs = std::filesystem;

struct Entry {
  std::string name;
  bool folder;
};

// Case-blind name order, so that a listing does not depend on the order the
// file system happens to keep; names equal but for case fall back to bytes.
bool NameLess(const Entry& a, const Entry& b) {
  const auto upperLess = [](char x, char y) { return AsciiUpper(x) < AsciiUpper(y); };
  if (std::lexicographical_compare(a.name.begin(), a.name.end(), b.name.begin(), b.name.end(),
                                   upperLess))
    return true;
  if (std::lexicographical_compare(b.name.begin(), b.name.end(), a.name.begin(), a.name.end(),
                                   upperLess))
    return false;
  return a.name < b.name;
}

std::string_view Extension(std::string_view name) {
  const size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  return !folder.empty() && folder.back() == '/' ? folder + name : folder + "/" + name;
}

class TkvFileSearch {
 public:
  TkvFileSearch(const std::string& ext, std::vector<std::string>& lbx, bool includeDir,
                TKVDisplay* display)
      : FExt(ext), FList(lbx), FIncludeDir(includeDir), FDisplay(display) {}

  // Depth first with an explicit stack, so that deep trees cannot exhaust
  // the call stack.
  void Run(const std::string& top) {
    struct Frame {
      std::string folder;
      std::vector<Entry> entries;
      size_t next = 0;
    };
    std::vector<Frame> stack;
    auto enter = [&](const std::string& folder) {
      if (!FirstVisit(folder)) return;
      LogFolder(folder);
      stack.push_back({folder, List(folder)});
    };
    enter(top);
    while (!stack.empty()) {
      Frame& frame = stack.back();
      if (frame.next == frame.entries.size()) {
        stack.pop_back();
        continue;
      }
      const Entry& entry = frame.entries[frame.next++];
      std::string path = JoinPath(frame.folder, entry.name);
      if (entry.folder) {
        if (FIncludeDir) FList.push_back(path + "/");
        enter(path);  // may reallocate the stack; `frame` is not used after this
      } else if (FExt.empty() || SameText(Extension(entry.name), FExt)) {
        FList.push_back(std::move(path));
      }
    }
  }

 private:
  // A folder reached again through a link is skipped, which ends link loops.
  bool FirstVisit(const std::string& folder) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) return true;  // listing it reports why
    return FVisited.emplace(st.st_dev, st.st_ino).second;
  }

  void LogFolder(const std::string& folder) const {
    if (FDisplay == nullptr || !FDisplay->Passes(DISPLAY_TYPE::dsDebug)) return;
    FDisplay->Display(
        "FileSearch: [dirName=" + folder + "] [ext=" + FExt +
            "] [lbx=std::vector<std::string>] [includeDir=" + (FIncludeDir ? "1" : "0") + "]",
        DISPLAY_TYPE::dsDebug);
  }

  void Warn(const std::string& folder, const std::error_code& ec) const {
    if (FDisplay == nullptr || !FDisplay->Passes(DISPLAY_TYPE::dsWarning)) return;
    FDisplay->Display("FileSearch: Cannot Read Folder [" + folder + "] " + ec.message(),
                      DISPLAY_TYPE::dsWarning);
  }

  // The folder's sub-folders and files; other entries (broken links,
  // devices) are left out. A listing that breaks off keeps what was read.
  std::vector<Entry> List(const std::string& folder) const {
    std::vector<Entry> entries;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    while (!ec && it != fs::directory_iterator()) {
      std::error_code typeError;
      const bool isFolder = it->is_directory(typeError);
      if (isFolder || it->is_regular_file(typeError))
        entries.push_back({it->path().filename().string(), isFolder});
      it.increment(ec);
    }
    if (ec) Warn(folder, ec);
    std::sort(entries.begin(), entries.end(), NameLess);
    return entries;
  }

  const std::string& FExt;
  std::vector<std::string>& FList;
  bool FIncludeDir;
  TKVDisplay* FDisplay;
  std::set<std::pair<dev_t, ino_t>> FVisited;
};

}  // namespace

void FileSearch(const std::string& DirName, const std::string& ext, std::vector<std::string>& lbx,
                bool includeDir, TKVDisplay* display) {
  try {
    TkvFileSearch(ext, lbx, includeDir, display).Run(DirName);
  } catch (const std::exception& e) {
    if (display != nullptr && display->Passes(DISPLAY_TYPE::dsWarning))
      display->Display("FileSearch: " + std::string(e.what()), DISPLAY_TYPE::dsWarning);
  }
}

void ScanProjectFolder(const std::string& aPath, std::vector<std::string>& lbx,
                       TKVDisplay* display) {
  std::error_code ec;
  if (aPath.empty() || !fs::is_directory(aPath, ec)) return;
  lbx.clear();
  FileSearch(aPath, ".DPR", lbx, false, display);
  FileSearch(aPath, ".DPK", lbx, false, display);
  // A project the IDE keeps a .dproj for is opened through it, with the
  // paths and defines its team builds with.
  for (std::string& project : lbx) {
    fs::path dproj = fs::path(project).replace_extension(".dproj");
    for (const auto& entry : fs::directory_iterator(dproj.parent_path(), ec)) {
      if (entry.is_regular_file(ec) &&
          SameText(entry.path().filename().string(), dproj.filename().string())) {
        project = entry.path().string();
        break;
      }
    }
  }
}

}  // namespace korvane
