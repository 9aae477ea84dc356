#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korvane {

// Modal boxes with one OK button, through the installed UI hooks. Never throw.
void ShowWarningBox(const std::string& s);
void ShowErrorBox(const std::string& s);

// A value of the program's own version information ("FileVersion",
// "ProductName", "ProductVersion", "CompanyName", "FileDescription",
// "InternalName", "LegalCopyright", "OriginalFilename"); empty for any other key.
std::string GetVersionInfoValue(const std::string& aKey);

// Current local date and time as log lines show it, e.g. "13/12/2026 14:05:09".
std::string GetDateTimeText();

// GetDateTimeText() with every ':' and '/' replaced by '_', fit for file names.
std::string GetDateTimeStamp();

// Replaces `sl` with the pieces of `value` between occurrences of `delimiter`,
// each trimmed of surrounding blanks; empty pieces are kept, so an empty value
// gives one empty piece. Throws KvError("ParseDelimited: ...") on failure.
void ParseDelimited(std::vector<std::string>& sl, const std::string& value,
                    const std::string& delimiter);

// Decimal text with "," between groups of three digits for texts of 4 to 13
// characters; longer texts come back plain.
std::string FormatThousands(int64_t value);

// Runs `aCommand` through /bin/sh in `aFolder` (the current folder when empty),
// waits for it to end and returns what it wrote to standard output and standard
// error, in the order it reached the pipe. Returns "" when the command could not
// be started; the exit code is not examined. Never throws.
std::string GetCommandOutput(const std::string& aCommand, const std::string& aFolder);

}  // namespace korvane
