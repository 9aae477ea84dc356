#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cli/TokensCommand.h"
#include "log/KvDisplay.h"
#include "log/KvError.h"
#include "log/SharedRoutines.h"
#include "pascal/CommentStrip.h"
#include "pascal/RunState.h"

namespace {

// The display makes the program folder the current folder, so names given
// relative to where the user stands are made absolute first.
std::vector<std::string> AbsolutePaths(const std::vector<std::string>& names) {
  std::vector<std::string> out;
  out.reserve(names.size());
  for (const std::string& n : names) {
    std::error_code ec;
    auto abs = std::filesystem::absolute(n, ec);
    out.push_back(ec ? n : abs.lexically_normal().string());
  }
  return out;
}

// The folders of a ";"-separated list, blank entries left out.
std::vector<std::string> SplitPathList(const std::string& list) {
  std::vector<std::string> folders;
  if (list.empty()) return folders;
  korvane::ParseDelimited(folders, list, ";");
  korvane::_RemoveSpace(folders);
  return folders;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Korvane code analyzer, command-line tool"};
  app.require_subcommand(1);

  std::vector<std::string> tokenFiles;
  korvane::TokensOptions tokenOptions;
  std::string defsFile, searchPath, systemPath;
  CLI::App* tokens = app.add_subcommand("tokens", "Print the tokens of Pascal source files");
  tokens->add_option("FILE", tokenFiles, "Source files")->required();
  tokens->add_flag("--directives", tokenOptions.directives,
                   "Evaluate conditional compilation first and print the ignored flag");
  tokens->add_option("--defs", defsFile,
                     "Definitions file (default: kvdefs.ini beside the program)");
  tokens->add_option("--search-path", searchPath, "Library search path, folders separated by ';'");
  tokens->add_option("--system-path", systemPath, "System search path, folders separated by ';'");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? 0 : 2;
  }

  std::vector<std::string> files = AbsolutePaths(tokenFiles);
  tokenOptions.searchPath = AbsolutePaths(SplitPathList(searchPath));
  tokenOptions.systemPath = AbsolutePaths(SplitPathList(systemPath));
  if (!defsFile.empty()) korvane::RunState().DefinitionsFile = AbsolutePaths({defsFile})[0];
  std::unique_ptr<korvane::TKorvane> kv;
  try {
    kv = std::make_unique<korvane::TKorvane>();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "korvane-cli: %s\n", e.what());
    return 1;
  }
  kv->KVDisplay()->ShowErrors = false;

  if (*tokens)
    return korvane::RunTokensCommand(files, tokenOptions, kv->KVDisplay(), stdout, stderr);
  return 2;
}
