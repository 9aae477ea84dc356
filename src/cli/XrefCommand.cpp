/*
 * Analyses a project and streams one row per identifier occurrence of the chosen files, as TSV or
 * as a JSON array. The command collects the files inside the analysis callback, and ForEachXrefRow
 * hands each row straight to a writer, so the rows are never gathered in memory. The writer
 * expects Begin, then any number of Row calls, then End, because the opening, the separators and
 * the closing are written separately.
 */
#include "cli/XrefCommand.h"

#include <nlohmann/json.hpp>

#include <charconv>

#include "analysis/AnalysisDriver.h"
#include "analysis/Xref.h"
#include "cli/ExploreCommand.h"
#include "cli/ReportJson.h"
#include "pascal/run/Run.h"
#include "pascal/source/PasFile.h"

namespace korvane {

namespace {

// Rows are written as they come: a whole program has tens of millions.
class TkvXrefWriter {
 public:
  TkvXrefWriter(std::FILE* aOut, bool aJson) : FOut(aOut), FJson(aJson) {}

  void Begin() {
    if (FJson)
      Put("[");
    else
      Put("FILE\tLINE\tCOL\tTEXT\tROLE\tKIND\tDECLFILE\tDECLLINE\tDECLCOL\tNAME\n");
  }

  void Row(const TkvXrefRow& r) {
    if (FJson) {
      nlohmann::ordered_json o;
      o["file"] = JsonText(std::string(r.File));
      o["line"] = r.Line;
      o["col"] = r.Col;
      o["text"] = JsonText(std::string(r.Text));
      o["role"] = std::string(r.Role);
      o["kind"] = std::string(r.Kind);
      o["declfile"] = JsonText(std::string(r.DeclFile));
      // A declaration line of 0 or less means there is no position to give. The keys are still
      // written, as null, so all objects have the same shape.
      if (r.DeclLine > 0) {
        o["declline"] = r.DeclLine;
        o["declcol"] = r.DeclCol;
      } else {
        o["declline"] = nullptr;
        o["declcol"] = nullptr;
      }
      o["name"] = JsonText(std::string(r.Name));
      // The separator goes before a row, as the writer cannot know whether another follows. With
      // no rows the output is "[", a line break and "]", which is still valid JSON.
      Put(FFirst ? "\n" : ",\n");
      Put(o.dump());
    } else {
      // One string serves all rows; clearing it normally keeps its storage, which spares an
      // allocation per row.
      FLine.clear();
      FLine += r.File;
      FLine += '\t';
      AppendNumber(r.Line);
      FLine += '\t';
      AppendNumber(r.Col);
      FLine += '\t';
      FLine += r.Text;
      FLine += '\t';
      FLine += r.Role;
      FLine += '\t';
      FLine += r.Kind;
      FLine += '\t';
      FLine += r.DeclFile;
      FLine += '\t';
      // Without a declaration both fields stay empty but their TABs remain, so the row keeps its
      // ten columns.
      if (r.DeclLine > 0) AppendNumber(r.DeclLine);
      FLine += '\t';
      if (r.DeclLine > 0) AppendNumber(r.DeclCol);
      FLine += '\t';
      FLine += r.Name;
      FLine += '\n';
      Put(FLine);
    }
    FFirst = false;
  }

  void End() {
    if (FJson) Put("\n]\n");
    std::fflush(FOut);
  }

 private:
  void Put(std::string_view s) { std::fwrite(s.data(), 1, s.size(), FOut); }
  void AppendNumber(int32_t aValue) {
    // The longest 32-bit value, -2147483648, takes 11 characters, so to_chars cannot run out of
    // room.
    char digits[16];
    auto end = std::to_chars(digits, digits + sizeof digits, aValue).ptr;
    FLine.append(digits, size_t(end - digits));
  }

  std::FILE* FOut;
  bool FJson;
  bool FFirst = true;
  std::string FLine;
};

}  // namespace

const std::vector<std::string>& XrefFormatNames() {
  static const std::vector<std::string> names = {"tsv", "json"};
  return names;
}

int RunXrefCommand(const XrefOptions& options, TKVDisplay* display, std::FILE* out,
                   std::FILE* err) {
  int missing = 0;
  int analysed = RunAnalysis(options.analysis, display, err, [&](const AnalysisResult& result) {
    TkvRun& run = result.driver.Run();
    std::vector<TkvPasFile*> files;
    if (options.files.empty()) {
      // These are plain pointers to files the unit list owns, used only within this callback.
      for (const auto& file : run.GlobalUnitList) files.push_back(file.get());
    } else {
      for (const std::string& name : options.files) {
        if (TkvPasFile* file = AnalysedFile(run, name))
          files.push_back(file);
        else {
          // A missing file does not stop the others: their rows are still printed and the command
          // gives 1 at the end.
          std::fprintf(err, "korvane-cli: %s: not reached by the analysis\n", name.c_str());
          missing = 1;
        }
      }
    }
    TkvXrefWriter writer(out, options.format == "json");
    writer.Begin();
    for (TkvPasFile* file : files)
      ForEachXrefRow(*file, run, [&](const TkvXrefRow& row) { writer.Row(row); });
    writer.End();
  });
  // A failed analysis takes precedence over a missing file.
  return analysed != 0 ? analysed : missing;
}

}  // namespace korvane
