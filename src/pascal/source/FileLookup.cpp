#include "pascal/source/FileLookup.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <utility>

#include "log/CaseText.h"
#include "log/FilePaths.h"

namespace korvane {

// One folder's entries in listing order.
struct TkvFileLookup::Listing {
  struct Entry {
    std::string name;
    bool isFolder;
  };
  std::vector<Entry> entries;
  // Folded name -> first entry with that name.
  std::unordered_map<std::string, size_t> byName;
  std::string problem;  // why the folder could not be read
};

// For one folder searched with its sub-folders: every file name reached by
// the depth-first walk, mapped to the first path the walk finds it at.
struct TkvFileLookup::TreeIndex {
  std::unordered_map<std::string, std::string> firstPath;
  std::string problem;
};

TkvFileLookup::TkvFileLookup() = default;
TkvFileLookup::~TkvFileLookup() = default;

void TkvFileLookup::Clear() {
  std::scoped_lock lock(treesMutex_, listingsMutex_);
  listings_.clear();
  trees_.clear();
}

const TkvFileLookup::Listing& TkvFileLookup::ListFolder(const std::string& folder) {
  std::string key = IncludeTrailingDelimiter(folder);
  std::lock_guard lock(listingsMutex_);
  auto it = listings_.find(key);
  if (it != listings_.end()) return *it->second;
  auto listing = std::make_unique<Listing>();
  if (DIR* dir = ::opendir(key.c_str())) {
    while (dirent* e = ::readdir(dir)) {
      std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      bool isFolder = e->d_type == DT_DIR;
      if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
        struct stat st {};
        isFolder = ::stat((key + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
      }
      listing->byName.emplace(FoldCase(name), listing->entries.size());
      listing->entries.push_back({std::move(name), isFolder});
    }
    ::closedir(dir);
  } else {
    listing->problem = std::strerror(errno);
  }
  return *listings_.emplace(key, std::move(listing)).first->second;
}

const TkvFileLookup::TreeIndex& TkvFileLookup::IndexTree(const std::string& folder) {
  std::string root = IncludeTrailingDelimiter(folder);
  // Held while the tree is walked: a second thread asking for the same tree
  // waits for it rather than walking it again.
  std::lock_guard lock(treesMutex_);
  auto it = trees_.find(root);
  if (it != trees_.end()) return *it->second;
  auto index = std::make_unique<TreeIndex>();
  // Folders reached through links may lead back up the tree; each real
  // folder is walked once.
  std::set<std::pair<dev_t, ino_t>> seen;
  struct Frame {
    std::string path;
    const Listing* listing;
    size_t next;
  };
  std::vector<Frame> stack;
  auto enter = [&](const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
      if (index->problem.empty()) index->problem = path + ": " + std::strerror(errno);
      return;
    }
    if (!seen.insert({st.st_dev, st.st_ino}).second) return;
    const Listing& l = ListFolder(path);
    if (!l.problem.empty() && index->problem.empty()) index->problem = path + ": " + l.problem;
    stack.push_back({path, &l, 0});
  };
  enter(root);
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.next == f.listing->entries.size()) {
      stack.pop_back();
      continue;
    }
    const Listing::Entry& e = f.listing->entries[f.next++];
    if (e.isFolder) {
      enter(f.path + e.name + "/");
      continue;
    }
    index->firstPath.emplace(FoldCase(e.name), f.path + e.name);
  }
  return *trees_.emplace(root, std::move(index)).first->second;
}

std::string TkvFileLookup::FindFile(const std::string& name, const std::string& folder,
                                    bool subFolders, std::string* problem) {
  if (name.empty() || folder.empty()) return {};
  std::string key = FoldCase(name);
  if (subFolders) {
    const TreeIndex& tree = IndexTree(folder);
    if (problem && !tree.problem.empty()) *problem = tree.problem;
    auto it = tree.firstPath.find(key);
    return it == tree.firstPath.end() ? std::string() : it->second;
  }
  const Listing& l = ListFolder(folder);
  if (problem && !l.problem.empty()) *problem = l.problem;
  auto it = l.byName.find(key);
  if (it == l.byName.end() || l.entries[it->second].isFolder) return {};
  return IncludeTrailingDelimiter(folder) + l.entries[it->second].name;
}

std::string TkvFileLookup::ResolveExisting(const std::string& rawPath) {
  std::string path = ToSlashes(rawPath);
  if (path.empty()) return {};
  if (FileExists(path)) return path;
  // Walk the parts, matching each blind to case in its parent's listing.
  std::string resolved = path[0] == '/' ? "/" : "";
  size_t pos = path[0] == '/' ? 1 : 0;
  while (pos <= path.size()) {
    size_t slash = path.find('/', pos);
    std::string part =
        path.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
    pos = slash == std::string::npos ? path.size() + 1 : slash + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      resolved += "../";
      continue;
    }
    bool last = pos > path.size();
    // The name as written is tried first; listings only settle a case mismatch.
    struct stat st {};
    if (::stat((resolved + part).c_str(), &st) == 0) {
      if (last) return S_ISREG(st.st_mode) ? resolved + part : std::string();
      if (!S_ISDIR(st.st_mode)) return {};
      resolved += part + "/";
      continue;
    }
    const Listing& l = ListFolder(resolved.empty() ? "./" : resolved);
    auto it = l.byName.find(FoldCase(part));
    if (it == l.byName.end()) return {};
    const Listing::Entry& e = l.entries[it->second];
    // Listings are kept for the run; a file deleted since must not count.
    if (last) return !e.isFolder && FileExists(resolved + e.name) ? resolved + e.name : "";
    if (!e.isFolder) return {};
    resolved += e.name + "/";
  }
  return {};
}

}  // namespace korvane
