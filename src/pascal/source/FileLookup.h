#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "log/CaseText.h"
#include "log/FilePaths.h"

namespace korvane {

// Unit, include and form file names compare without regard to ASCII case,
// while the file system does not. This finds files blind to case, reading
// each folder's listing once per run. Safe to use from several threads;
// Clear only while no other thread uses it.
class TkvFileLookup {
 public:
  TkvFileLookup();
  ~TkvFileLookup();
  TkvFileLookup(const TkvFileLookup&) = delete;
  TkvFileLookup& operator=(const TkvFileLookup&) = delete;

  // The path of the existing file that `path` names, each part matched
  // blind to case (an exact match is tried first); "" when there is none.
  // Backslashes separate folders like slashes do. A file is sought in its
  // folder's listing first, so one made after that was read is not seen,
  // unless NoteWritten told of it; a file found stays found for the run.
  std::string ResolveExisting(const std::string& path);
  // Tells that the run wrote the file at `path`: its folder is listed again.
  void NoteWritten(const std::string& path);

  // The first file called `name` (blind to case) in `folder`, in the order
  // the folder lists its entries; with `subFolders`, sub-folders are searched
  // depth first at the place where they are listed. "" when none. Folders
  // that cannot be read are passed over; `problem` gets the first reason.
  std::string FindFile(const std::string& name, const std::string& folder, bool subFolders,
                       std::string* problem = nullptr);

  // Forgets every listing, so that the next run sees the disk anew.
  void Clear();

 private:
  struct Listing;
  struct TreeIndex;
  const Listing& ListFolder(const std::string& folder);
  const TreeIndex& IndexTree(const std::string& folder);
  // ResolveExisting of a path with slashes only, without the run's memory.
  std::string Resolve(const std::string& path);
  // The existing folder that `folder` (ending in a slash, "" for the
  // current one) names, each part matched blind to case; kept for the run.
  std::optional<std::string> ResolveFolder(const std::string& folder);

  // A listing or index, once made, never changes until Clear: references
  // to them stay good without the lock.
  std::mutex listingsMutex_;
  std::mutex treesMutex_;
  std::mutex foldersMutex_;
  std::mutex foundMutex_;
  // Path asked for -> the file found.
  std::unordered_map<std::string, std::string> found_;
  std::unordered_map<std::string, std::unique_ptr<Listing>> listings_;
  // Listings replaced since the last Clear, kept for readers still in them.
  std::vector<std::unique_ptr<Listing>> retired_;
  std::unordered_map<std::string, std::unique_ptr<TreeIndex>> trees_;
  std::unordered_map<std::string, std::optional<std::string>> folders_;
};

}  // namespace korvane
