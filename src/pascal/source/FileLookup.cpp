#include "pascal/source/FileLookup.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <unordered_set>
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
  // Folded names that more than one entry has: rare on real disks.
  std::unordered_set<std::string> sharedNames;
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
  std::scoped_lock lock(treesMutex_, listingsMutex_, foldersMutex_, foundMutex_);
  found_.clear();
  listings_.clear();
  retired_.clear();
  trees_.clear();
  folders_.clear();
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
      std::string folded = FoldCase(name);
      if (!listing->byName.emplace(folded, listing->entries.size()).second)
        listing->sharedNames.insert(std::move(folded));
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

std::optional<std::string> TkvFileLookup::ResolveFolder(const std::string& folder) {
  if (folder.empty()) return std::string();
  {
    std::lock_guard lock(foldersMutex_);
    auto it = folders_.find(folder);
    if (it != folders_.end()) return it->second;
  }
  std::optional<std::string> resolved;
  if (DirectoryExists(folder)) {
    resolved = folder;
  } else {
    // The last part is matched blind to case in its parent's listing.
    const std::string trimmed = folder.substr(0, folder.size() - 1);
    const size_t slash = trimmed.rfind('/');
    const std::string part = slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
    const std::string parentFolder =
        slash == std::string::npos ? std::string() : trimmed.substr(0, slash + 1);
    const std::optional<std::string> parent = ResolveFolder(parentFolder);
    if (parent && (part.empty() || part == ".")) {
      resolved = parent;
    } else if (parent && part == "..") {
      resolved = *parent + "../";
    } else if (parent) {
      const Listing& l = ListFolder(parent->empty() ? "./" : *parent);
      auto it = l.byName.find(FoldCase(part));
      if (it != l.byName.end() && l.entries[it->second].isFolder)
        resolved = *parent + l.entries[it->second].name + "/";
    }
  }
  std::lock_guard lock(foldersMutex_);
  return folders_.try_emplace(folder, std::move(resolved)).first->second;
}

std::string TkvFileLookup::ResolveExisting(const std::string& rawPath) {
  std::string path = ToSlashes(rawPath);
  if (path.empty()) return {};
  // Units and include files are asked for again at each use.
  {
    std::lock_guard lock(foundMutex_);
    if (auto it = found_.find(path); it != found_.end()) return it->second;
  }
  std::string resolved = Resolve(path);
  if (!resolved.empty()) {
    std::lock_guard lock(foundMutex_);
    found_.try_emplace(std::move(path), resolved);
  }
  return resolved;
}

std::string TkvFileLookup::Resolve(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return {};
  // Each folder is settled once a run, so a name that is not there costs a
  // look-up in its folder's listing, not a walk of every part of its path
  // nor a call to the system: a unit is sought in several folders before
  // one has it.
  const std::string rawFolder =
      slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::optional<std::string> folder = ResolveFolder(rawFolder);
  // A folder made since it was settled.
  if (!folder) return FileExists(path) ? path : std::string();
  const Listing& l = ListFolder(folder->empty() ? "./" : *folder);
  const Listing::Entry* listed = nullptr;
  if (l.problem.empty()) {
    const std::string folded = FoldCase(name);
    auto it = l.byName.find(folded);
    if (it == l.byName.end() || l.entries[it->second].isFolder) return {};
    listed = &l.entries[it->second];
    // The only spelling there is. Listings are kept for the run: a file
    // deleted since must not count.
    if (!l.sharedNames.count(folded)) {
      std::string found = *folder + listed->name;
      return FileExists(found) ? found : std::string();
    }
  }
  // The name as written is tried first; the listing only settles a case
  // mismatch.
  if (FileExists(path)) return path;
  if (*folder != rawFolder && FileExists(*folder + name)) return *folder + name;
  if (!listed) return {};
  std::string found = *folder + listed->name;
  return FileExists(found) ? found : std::string();
}

void TkvFileLookup::NoteWritten(const std::string& path) {
  const std::string unslashed = ToSlashes(path);
  const size_t slash = unslashed.rfind('/');
  const std::string folder = slash == std::string::npos ? "./" : unslashed.substr(0, slash + 1);
  std::lock_guard lock(listingsMutex_);
  auto it = listings_.find(IncludeTrailingDelimiter(folder));
  if (it == listings_.end()) return;
  // Another thread may still read the old listing.
  retired_.push_back(std::move(it->second));
  listings_.erase(it);
}

}  // namespace korvane
