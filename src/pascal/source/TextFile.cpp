/*
 * Brings files into memory and turns their bytes into UTF-8 text and lines. ReadWholeFile keeps
 * the raw bytes in a TextArena and decodes nothing, while ReadTextFile returns its own string and
 * has MarkedText look at the byte-order mark. MarkedText hands UTF-16 on to DecodeUtf16 and
 * otherwise returns a view of its input. The views from MarkedText and SplitLines hold no text
 * themselves, so the buffer behind them must outlive them.
 */
#include "pascal/source/TextFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "log/KvError.h"
#include "pascal/source/TokenStore.h"

namespace korvane {

namespace {

// Offsets and counts inside a file are 32-bit.
constexpr uint64_t kMaxFileSize = uint64_t(1) << 30;

class FdCloser {
 public:
  explicit FdCloser(int fd) : fd_(fd) {}
  ~FdCloser() { ::close(fd_); }
  // A copy would close the same descriptor twice.
  FdCloser(const FdCloser&) = delete;
  FdCloser& operator=(const FdCloser&) = delete;

 private:
  int fd_;
};

// Reads `fd` into `buffer` until the end of the file or of the buffer;
// returns the number of bytes read.
size_t ReadFully(int fd, char* buffer, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t got = ::read(fd, buffer + done, size - done);
    // A signal that interrupts the read before any byte arrived is no error; the same read is
    // tried again.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw KvError(std::string("Cannot Read File: ") + std::strerror(errno));
    if (got == 0) break;
    done += size_t(got);
  }
  return done;
}

}  // namespace

std::string_view ReadWholeFile(const std::string& path, TextArena& arena) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw KvError(std::string("Cannot Open File: ") + std::strerror(errno));
  FdCloser closer(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) throw KvError("Not A Regular File");
  if (uint64_t(st.st_size) > kMaxFileSize) throw KvError("File Too Large");
  const size_t expected = size_t(st.st_size);
  // The extra byte shows whether the file grew after fstat: with 100 bytes expected, 101 are asked
  // for, and a result of 100 or less means the end was reached.
  char* buffer = arena.Buffer(expected + 1);
  size_t size = ReadFully(fd, buffer, expected + 1);
  if (size <= expected) return {buffer, size};
  // The file grew while we read it: take the rest as well.
  std::string all(buffer, size);
  char chunk[65536];
  while (size_t got = ReadFully(fd, chunk, sizeof chunk)) all.append(chunk, got);
  // The first buffer stays in the arena until its release; the result views this second, complete
  // copy.
  const char* stored = arena.Store(all);
  return {stored, all.size()};
}

namespace {

// U+20AC takes the three-byte branch and gives E2 82 AC.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
  std::string out;
  out.reserve(bytes.size() / 2);
  auto unit = [&](size_t i) {
    uint8_t a = uint8_t(bytes[i]), b = uint8_t(bytes[i + 1]);
    return bigEndian ? uint32_t(a << 8 | b) : uint32_t(b << 8 | a);
  };
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    uint32_t cp = unit(i);
    // A high surrogate is joined only with a low one right after it; unpaired, it goes on as a
    // code point of its own. The test on i + 3 keeps unit(i + 2) inside the bytes.
    if (cp >= 0xD800 && cp < 0xDC00 && i + 3 < bytes.size()) {
      uint32_t low = unit(i + 2);
      if (low >= 0xDC00 && low < 0xE000) {
        // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      }
    }
    AppendUtf8(out, cp);
  }
  return out;
}

}  // namespace

bool DecodeUtf16(std::string_view bytes, std::string& utf8) {
  if (bytes.substr(0, 2) == "\xFF\xFE")
    utf8 = Utf16ToUtf8(bytes.substr(2), false);
  else if (bytes.substr(0, 2) == "\xFE\xFF")
    utf8 = Utf16ToUtf8(bytes.substr(2), true);
  else
    return false;
  return true;
}

std::string ReadTextFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) throw KvError("Cannot Open File " + path + ": " + std::strerror(errno));
  std::string bytes;
  std::streamoff size = in.tellg();
  if (size > 0) {
    bytes.resize(size_t(size));
    in.seekg(0);
    in.read(bytes.data(), size);
    bytes.resize(size_t(in.gcount()));
  }
  if (in.bad()) throw KvError("Cannot Read File " + path);
  std::string converted;
  const std::string_view text = MarkedText(bytes, converted);
  // MarkedText does not say which case it took; the address of its result does.
  if (text.data() == converted.data()) return converted;
  bytes.erase(0, size_t(text.data() - bytes.data()));  // the byte-order mark
  return bytes;
}

std::string_view MarkedText(std::string_view bytes, std::string& converted) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") return bytes.substr(3);
  if (DecodeUtf16(bytes, converted)) return converted;
  return bytes;
}

// "a\r\nb\n\nc" gives a, b, an empty line and c; empty text gives no lines.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  lines.reserve(text.size() / 24 + 1);  // about the length of a source line
  const char* p = text.data();
  const char* end = p + text.size();
  // Lines end in LF far more often than in a lone CR, so memchr finds the
  // next LF and a second memchr checks the stretch before it for a CR.
  while (p < end) {
    const char* lf = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
    const char* stop = lf ? lf : end;
    const char* cr = static_cast<const char*>(std::memchr(p, '\r', size_t(stop - p)));
    if (cr) {
      lines.emplace_back(p, size_t(cr - p));
      p = cr + 1;
      // When the CR stands right before the LF found above, both are one line end; without this
      // step an empty line would follow.
      if (p == lf) ++p;  // CR LF
      continue;
    }
    if (!lf) {
      lines.emplace_back(p, size_t(end - p));
      break;
    }
    lines.emplace_back(p, size_t(lf - p));
    p = lf + 1;
  }
  return lines;
}

}  // namespace korvane
