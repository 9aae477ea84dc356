// Loads arbitrary bytes as a source file and walks it in every direction.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "pascal/run/Run.h"
#include "pascal/source/PasFile.h"

using namespace korvane;

// Aborts, which the fuzzer reports as a crash, when the loaded file breaks a rule: one line object
// per input line, a forward walk that meets only significant tokens, and a backward walk from its
// last token that counts as many. Finally the file is reindexed and written out, which must keep
// the number of lines.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> lines;
  std::string cur;
  for (size_t i = 0; i < size; ++i) {
    char c = char(data[i]);
    if (c == '\n') {
      lines.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) lines.push_back(cur);

  TkvRun run;
  TkvPasFile* f = TkvPasFile::Create(run, "", nullptr);
  f->LoadFileFromList(lines);
  if (f->Lines.size() != lines.size()) std::abort();

  // Mark some tokens ignored, as conditional compilation would.
  for (TkvPasLine* line : f->Lines)
    for (TkvPasToken& t : *line)
      if ((t.Index() * 7 + size) % 5 == 0) t.FIgnore = true;

  size_t forward = 0;
  TkvPasToken* last = nullptr;
  TkvPasToken* first = f->FirstToken;
  // NextToken starts after the token it is given, so the first token needs its own check before
  // the loop may demand significant ones.
  if (first && (!first->Valid() || first->IsWhiteSpace() || first->IsComment()))
    first = f->NextToken(first, 0, true, 1);
  for (TkvPasToken* t = first; t; t = f->NextToken(t, 0, true, 1)) {
    if (!t->Valid() || t->IsWhiteSpace() || t->IsComment()) std::abort();
    // Indexes must grow strictly, which also keeps the walk from going in circles.
    if (last && t->Index() <= last->Index()) std::abort();
    last = t;
    ++forward;
  }
  size_t backward = 0;
  for (TkvPasToken* t = last; t; t = f->PrevToken(t, 0, true, 1)) ++backward;
  if (backward != forward) std::abort();
  if (last && f->TokenIndex(last->Index()) != last) std::abort();
  f->FindToken(f->FirstToken, "begin", tt::Word, 0);
  f->ReIndex();
  std::vector<std::string> text;
  f->FileToStringList(text);
  if (text.size() != lines.size()) std::abort();
  return 0;
}
