#include "log/SharedRoutines.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <new>
#include <string_view>
#include <utility>

#include "BuildInfo.h"
#include "log/KvError.h"
#include "log/UiHooks.h"

extern char** environ;

namespace korvane {

namespace {

void ShowBox(TMsgKind kind, const std::string& s) {
  try {
    Ui().ShowMessageBox(kind, s);
  } catch (...) {
    // A box that cannot be shown must not take the caller down with it.
  }
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

std::string_view Trim(std::string_view s) {
  auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

class UniqueFd {
 public:
  explicit UniqueFd(int fd = -1) : fd_(fd) {}
  ~UniqueFd() { Reset(); }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int Get() const { return fd_; }
  void Reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// Keeps a pipe end off the standard descriptors, so that redirecting the
// child's output onto 1 and 2 never lands on the pipe end itself (which would
// leave it close-on-exec).
int AboveStandardStreams(int fd) {
  if (fd > STDERR_FILENO) return fd;
  int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  ::close(fd);
  return moved;
}

class SpawnActions {
 public:
  SpawnActions() { ok_ = ::posix_spawn_file_actions_init(&actions_) == 0; }
  ~SpawnActions() {
    if (ok_) ::posix_spawn_file_actions_destroy(&actions_);
  }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;

  // Standard output and error both go to `fd`; the child starts in `folder`.
  bool Prepare(int fd, const std::string& folder) {
    return ok_ && ::posix_spawn_file_actions_adddup2(&actions_, fd, STDOUT_FILENO) == 0 &&
           ::posix_spawn_file_actions_adddup2(&actions_, fd, STDERR_FILENO) == 0 &&
           (folder.empty() ||
            ::posix_spawn_file_actions_addchdir_np(&actions_, folder.c_str()) == 0);
  }
  const posix_spawn_file_actions_t* Get() const { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_{};
  bool ok_ = false;
};

bool StartShell(const std::string& aCommand, const std::string& aFolder, int outputFd, pid_t& pid) {
  SpawnActions actions;
  if (!actions.Prepare(outputFd, aFolder)) return false;
  std::string shell = "/bin/sh", option = "-c", command = aCommand;
  std::array<char*, 4> argv = {shell.data(), option.data(), command.data(), nullptr};
  return ::posix_spawn(&pid, shell.c_str(), actions.Get(), nullptr, argv.data(), environ) == 0;
}

// Reads until every writer has closed the pipe. A zero byte ends the text of
// the chunk it arrives in.
void ReadUntilEnd(int fd, std::string& output) {
  char buffer[4096];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    output.append(buffer, ::strnlen(buffer, static_cast<size_t>(n)));
  }
}

void WaitForExit(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

void ShowWarningBox(const std::string& s) {
  ShowBox(TMsgKind::Warning, s);
}

void ShowErrorBox(const std::string& s) {
  ShowBox(TMsgKind::Error, s);
}

std::string GetVersionInfoValue(const std::string& aKey) {
  static constexpr std::pair<std::string_view, std::string_view> kValues[] = {
      {"FileVersion", KORVANE_FILE_VERSION},       {"ProductVersion", KORVANE_PRODUCT_VERSION},
      {"ProductName", KORVANE_PRODUCT_NAME},       {"InternalName", KORVANE_INTERNAL_NAME},
      {"CompanyName", KORVANE_COMPANY_NAME},       {"FileDescription", KORVANE_FILE_DESCRIPTION},
      {"LegalCopyright", KORVANE_LEGAL_COPYRIGHT}, {"OriginalFilename", KORVANE_ORIGINAL_FILENAME},
  };
  for (const auto& [key, value] : kValues) {
    if (EqualsIgnoringCase(key, aKey)) return std::string(value);
  }
  return {};
}

std::string GetDateTimeText() {
  // Busy logging asks many times a second; format each second once.
  static std::time_t cachedSecond = -1;
  static std::string cachedText;
  std::time_t now = std::time(nullptr);
  if (now != cachedSecond) {
    std::tm local{};
    char text[32] = "";
    if (::localtime_r(&now, &local) != nullptr) {
      std::strftime(text, sizeof text, "%d/%m/%Y %H:%M:%S", &local);
    }
    cachedText = text;
    cachedSecond = now;
  }
  return cachedText;
}

std::string GetDateTimeStamp() {
  std::string stamp = GetDateTimeText();
  std::replace_if(
      stamp.begin(), stamp.end(), [](char c) { return c == ':' || c == '/'; }, '_');
  return stamp;
}

void ParseDelimited(std::vector<std::string>& sl, const std::string& value,
                    const std::string& delimiter) {
  try {
    if (delimiter.empty()) throw KvError("Empty delimiter");
    sl.clear();
    // Walking value + delimiter piece by piece: every delimiter, the added one
    // too, ends a piece.
    const std::string work = value + delimiter;
    std::string_view rest = work;
    while (!rest.empty()) {
      size_t end = rest.find(delimiter);
      if (end == std::string_view::npos) end = rest.size();
      sl.emplace_back(Trim(rest.substr(0, end)));
      rest.remove_prefix(std::min(rest.size(), end + delimiter.size()));
    }
  } catch (const std::exception& e) {
    throw KvError("ParseDelimited: " + std::string(e.what()));
  }
}

std::string FormatThousands(int64_t value) {
  std::string text = std::to_string(value);
  const int length = static_cast<int>(text.size());
  if (length < 4 || length > 13) return text;
  for (int at = length - 3; at >= 1; at -= 3) text.insert(static_cast<size_t>(at), 1, ',');
  return text;
}

std::string GetCommandOutput(const std::string& aCommand, const std::string& aFolder) {
  try {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return {};
    UniqueFd readEnd(AboveStandardStreams(ends[0]));
    UniqueFd writeEnd(AboveStandardStreams(ends[1]));
    if (readEnd.Get() < 0 || writeEnd.Get() < 0) return {};

    pid_t pid = 0;
    const bool started = StartShell(aCommand, aFolder, writeEnd.Get(), pid);
    // Only the child may hold the write end, or the read below never sees the end.
    writeEnd.Reset();
    if (!started) return {};

    std::string output;
    try {
      ReadUntilEnd(readEnd.Get(), output);
    } catch (const std::bad_alloc&) {
      // Keep what fits; the child is still waited for below.
    }
    // A child still writing now gets a broken pipe instead of blocking forever.
    readEnd.Reset();
    WaitForExit(pid);
    return output;
  } catch (...) {
    return {};
  }
}

}  // namespace korvane
