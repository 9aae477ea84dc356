/*
 * Loads source and form files one by one and prints their tokens as TAB-separated lines. Form
 * files go through their own tokenizer, while other files are loaded as Pascal source with search
 * paths and, on request, a directive pass before the dump. Both paths share the same line builder.
 * A file that throws is reported and turns the status to 1, and the loop goes on with the next.
 */
#include "cli/TokensCommand.h"

#include <string_view>

#include "cli/ExploreCommand.h"
#include "forms/DFMFile.h"
#include "forms/DFMUnitList.h"
#include "pascal/directives/DirectivePass.h"
#include "pascal/run/Run.h"
#include "pascal/source/PasFile.h"

namespace korvane {

namespace {

// Doubling the backslash keeps the two cases apart: a TAB comes out as \t, while a backslash
// followed by the letter t comes out as \\t.
void AppendEscaped(std::string& out, std::string_view text) {
  for (char c : text) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\t')
      out += "\\t";
    else
      out += c;
  }
}

// The name of a token type; the form tokenizer adds three types of its own.
std::string_view TypeName(int32_t type) {
  switch (type) {
    case tt::EndOfLine:
      return "EndOfLine";
    case tt::DataClose:
      return "DataClose}";
    case tt::DataText:
      return "DataText";
    default:
      return TokenTypeName(type);
  }
}

// The line end is left to the caller, since the Pascal dump may still add the ignored flag as a
// last column.
void AppendTokenLine(std::string& buf, const std::string& lineNo, int32_t index, int32_t type,
                     std::string_view text) {
  buf += lineNo;
  buf += '\t';
  buf += std::to_string(index);
  buf += '\t';
  buf += std::to_string(type);
  buf += '\t';
  buf += TypeName(type);
  buf += '\t';
  AppendEscaped(buf, text);
}

// The tokens of a form file, read by the form tokenizer.
void WriteFormTokenDump(const std::string& name, TKVDisplay* display, std::FILE* out) {
  TkvDFMUnitList forms;
  TkvDFMFile* form = forms.Create(display);
  form->LoadFile(name);
  std::string buf;
  for (const TkvDFMLine* line : form->Lines) {
    // The stored line number counts from zero here, so LineNum 0 prints as 1.
    const std::string lineNo = std::to_string(line->LineNum + 1);
    for (const TkvDFMToken& t : *line) {
      AppendTokenLine(buf, lineNo, t.Index(), t.TType, t.FullText());
      buf += '\n';
    }
  }
  std::fwrite(buf.data(), 1, buf.size(), out);
}

}  // namespace

void WriteTokenDump(const TkvPasFile& file, bool withIgnored, std::FILE* out) {
  std::string buf;
  for (const TkvPasLine* line : file.Lines) {
    std::string lineNo = file.LineLabel(line);
    for (const TkvPasToken& t : *line) {
      AppendTokenLine(buf, lineNo, t.Index(), t.TType, t.FullText());
      if (withIgnored) buf += t.FIgnore ? "\t1" : "\t0";
      buf += '\n';
    }
    // Tested once per line, so the buffer may pass 64 KiB by the length of one line's output. This
    // keeps memory bounded by the longest line rather than by the whole file.
    if (buf.size() > (1u << 16)) {
      std::fwrite(buf.data(), 1, buf.size(), out);
      buf.clear();
    }
  }
  std::fwrite(buf.data(), 1, buf.size(), out);
}

int RunTokensCommand(const std::vector<std::string>& files, const TokensOptions& options,
                     TKVDisplay* display, std::FILE* out, std::FILE* err) {
  int status = 0;
  for (const std::string& name : files) {
    // The search paths and the directive option do not apply to form files, and their lines carry
    // no ignored flag even when `directives` is set.
    if (IsFormFileName(name)) {
      try {
        WriteFormTokenDump(name, display, out);
      } catch (const std::exception& e) {
        std::fprintf(err, "korvane-cli: %s: %s\n", name.c_str(), e.what());
        status = 1;
      }
      continue;
    }
    // Each dump stands alone; nothing of one file is needed for the next.
    TkvRun run;
    run.DefinitionsFile = options.definitionsFile;
    TkvPasFile* file = TkvPasFile::Create(run, name, display);
    try {
      // These settings must be in place before LoadFile, which does the reading.
      file->FSearchPath = options.searchPath;
      file->FSystemSearchPath = options.systemPath;
      file->FLoadInclude = true;
      file->LoadFile(name);
      if (options.directives) {
        // The same pass parsing runs before it reads the structure.
        TkvDirectivePass directives(*file);
        // Both steps work on the token list from its first token and must come before the dump,
        // which reads the flags of the tokens then in the lines.
        directives.ParseDirectives(file->FirstToken);
        directives.RemoveDirectives(file->FirstToken);
      }
      WriteTokenDump(*file, options.directives, out);
    } catch (const std::exception& e) {
      std::fprintf(err, "korvane-cli: %s: %s\n", name.c_str(), e.what());
      status = 1;
    }
  }
  std::fflush(out);
  return status;
}

}  // namespace korvane
