#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korvane {

class TextArena;

// Reads the whole file at `path` into storage of `arena`, bytes as they are.
// Throws KvError when it cannot be read, is not a regular file or is larger
// than 1 GiB.
std::string_view ReadWholeFile(const std::string& path, TextArena& arena);

// Reads a text file whose byte-order mark, when it has one, says UTF-8 or
// UTF-16; the mark is dropped and UTF-16 becomes UTF-8. Without a mark the
// bytes stay as they are. Throws KvError when the file cannot be read.
std::string ReadTextFile(const std::string& path);

// When `bytes` start with a UTF-16 byte-order mark: the text as UTF-8,
// without the mark, in `utf8`, and true. Otherwise false.
bool DecodeUtf16(std::string_view bytes, std::string& utf8);

// The text of `bytes` as ReadTextFile gives it: without a UTF-8 byte-order
// mark, or UTF-16 converted into `converted`, which the result then views.
std::string_view MarkedText(std::string_view bytes, std::string& converted);

// Splits at CR LF, LF or CR; a final line end does not start another line.
std::vector<std::string_view> SplitLines(std::string_view text);

}  // namespace korvane
