#pragma once

namespace korvane {

class TkvPasFile;
class TkvDFMFile;

// Reads the form file a unit names. The form model lives above the Pascal
// model, so the loader reaches it only through this hook, which the run
// sets when it keeps form files.
class TkvFormFileLoader {
 public:
  virtual ~TkvFormFileLoader() = default;
  // The form file of `unit` (its DFMFile): one loaded before, or a new one
  // loaded and parsed; nullptr when there is none. May throw.
  virtual TkvDFMFile* LoadDFMUnit(TkvPasFile& unit) = 0;
};

}  // namespace korvane
