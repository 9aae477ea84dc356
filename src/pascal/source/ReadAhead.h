#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "log/DisplayType.h"

namespace korvane {

class TkvPasToken;
class TkvPasUses;

// What a unit's parse reads before it needs any other file: its heading,
// outline and sections, and its interface's declarations. `unit` is the
// unit word it was read from (null when it was not read); `current` is
// where it stopped and `error` why, when it failed.
struct TkvUnitHead {
  TkvPasToken* unit = nullptr;
  TkvPasToken* unitEnd = nullptr;
  TkvPasToken* current = nullptr;
  std::string error;
};

// What a file read ahead on a worker thread holds back until the analysis
// takes it: the messages it would have logged, in order, with the points
// where the analysis must step in (the form file is loaded there, the load
// ends there, the directive pass ends there, a uses entry's unit is looked
// for there), and the errors that ended a step. The messages are written
// when the analysis takes the file, so the log reads as if the file had been
// read in place.
struct TkvReadAhead {
  enum class Kind : uint8_t { Message, LoadForm, EndOfLoad, EndOfDirectives, LocateUses };
  struct Entry {
    Kind kind;
    DISPLAY_TYPE type;
    std::string text;
    // The uses entry whose unit is looked for at a LocateUses point.
    TkvPasUses* uses = nullptr;
  };

  explicit TkvReadAhead(int32_t aLevel) : level(aLevel) {}
  bool Passes(DISPLAY_TYPE aType) const { return level >= static_cast<int32_t>(aType); }
  // A point where the analysis steps in.
  void Mark(Kind aKind, TkvPasUses* aUses = nullptr) {
    entries.push_back({aKind, DISPLAY_TYPE::dsNone, {}, aUses});
  }

  // The log level when the read was asked for: the display's level is the
  // analysis's to read.
  int32_t level;
  // True while a worker owns the file: messages are held back, progress is
  // not published.
  bool onWorker = true;
  std::vector<Entry> entries;
  // How many entries the analysis has been given.
  size_t replayed = 0;
  // What loading the file threw, and what its directive pass threw.
  std::string loadError;
  std::string parseError;
  bool directivesRead = false;
  // The first token of the file before the directive pass, where parsing
  // starts.
  TkvPasToken* parseStart = nullptr;
  // Set when the worker read the unit's head too.
  TkvUnitHead head;
  // Whether the display would name this file as the one in process: kept
  // on the worker as the display would have it, so that the file's line in
  // process follows the same steps.
  bool ownsProgress = false;
};

}  // namespace korvane
