#include "cli/TokensCommand.h"

#include <string_view>

#include "pascal/directives/DirectivePass.h"
#include "pascal/run/Run.h"
#include "pascal/source/PasFile.h"

namespace korvane {

namespace {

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

}  // namespace

void WriteTokenDump(const TkvPasFile& file, bool withIgnored, std::FILE* out) {
  std::string buf;
  for (const TkvPasLine* line : file.Lines) {
    std::string lineNo = file.LineLabel(line);
    for (const TkvPasToken& t : *line) {
      buf += lineNo;
      buf += '\t';
      buf += std::to_string(t.Index());
      buf += '\t';
      buf += std::to_string(int(t.TType));
      buf += '\t';
      buf += TokenTypeName(t.TType);
      buf += '\t';
      AppendEscaped(buf, t.FullText());
      if (withIgnored) buf += t.FIgnore ? "\t1" : "\t0";
      buf += '\n';
    }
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
    // Each dump stands alone; nothing of one file is needed for the next.
    TkvRun run;
    run.DefinitionsFile = options.definitionsFile;
    TkvPasFile* file = TkvPasFile::Create(run, name, display);
    try {
      file->FSearchPath = options.searchPath;
      file->FSystemSearchPath = options.systemPath;
      file->FLoadInclude = true;
      file->LoadFile(name);
      if (options.directives) {
        // The same pass parsing runs before it reads the structure.
        TkvDirectivePass directives(*file);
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
