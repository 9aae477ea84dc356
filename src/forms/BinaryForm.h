#pragma once

#include <string>
#include <string_view>

namespace korvane {

// The value types of a binary form stream, by their byte in the stream.
enum class TFormValueType : unsigned char {
  vaNull = 0,
  vaList = 1,
  vaInt8 = 2,
  vaInt16 = 3,
  vaInt32 = 4,
  vaExtended = 5,
  vaString = 6,
  vaIdent = 7,
  vaFalse = 8,
  vaTrue = 9,
  vaBinary = 10,
  vaSet = 11,
  vaLString = 12,
  vaNil = 13,
  vaCollection = 14,
  vaSingle = 15,
  vaCurrency = 16,
  vaDate = 17,
  vaWString = 18,
  vaInt64 = 19,
  vaUTF8String = 20,
  vaDouble = 21,
  vaQWord = 22,
};

// Whether `bytes` hold a binary form: the "TPF0" signature, bare or inside
// the resource header a compiler writes in front of it.
bool IsBinaryForm(std::string_view bytes);
// Whether `bytes` look like a text form: its first word opens an object.
bool IsTextForm(std::string_view bytes);

// Writes the binary form in `bytes` as the text form a form designer writes
// (CR LF line ends) to `text`. On damaged input returns false, with the
// reason in `error`, and `text` is unspecified.
bool BinaryFormToText(std::string_view bytes, std::string& text, std::string& error);

// Writes the text form in `text` as a binary form stream to `bytes`, with
// the resource header a compiler puts in front of it when `resourceHeader`.
// On a malformed text returns false, with the line and reason in `error`.
bool TextFormToBinary(std::string_view text, std::string& bytes, std::string& error,
                      bool resourceHeader);

// The form the converter program writes.
enum class TFormTarget { Text, Binary, BinaryResource };

// What the converter program does with one file: a form is rewritten in
// place in the `target` form (through a temporary file, so a failure leaves
// the file as it was); a form already in that form stays as it is. Returns
// 0, or 1 with a message in `error` for a file that is unreadable, damaged
// or no form at all.
int ConvertFormFile(const std::string& path, std::string& error,
                    TFormTarget target = TFormTarget::Text);

}  // namespace korvane
