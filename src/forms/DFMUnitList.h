#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "pascal/load/FormFileLoader.h"

namespace korvane {

class TKVDisplay;
class TkvDFMFile;

// The form files of one analysis run, in load order. It owns them, finds a
// loaded one by path, and is the hook through which units load their forms.
class TkvDFMUnitList : public TkvFormFileLoader {
 public:
  TkvDFMUnitList();
  ~TkvDFMUnitList() override;
  TkvDFMUnitList(const TkvDFMUnitList&) = delete;
  TkvDFMUnitList& operator=(const TkvDFMUnitList&) = delete;

  // A new empty form file owned by the list.
  TkvDFMFile* Create(TKVDisplay* aDisplay);
  // Frees every form file of the run.
  void ClearDFMList();

  size_t Count() const { return FList.size(); }
  TkvDFMFile* Item(size_t i) const { return FList[i].get(); }
  // The first form file loaded from, or named by a unit as, `aPath`
  // (compared blind to case); nullptr when none.
  TkvDFMFile* FindByPath(const std::string& aPath) const;

  TkvDFMFile* LoadDFMUnit(TkvPasFile& unit) override;

  // The form files units named that are missing or could not be read whole,
  // each as "path: reason", in load order.
  std::vector<std::string> Problems;

 private:
  void NotePath(const std::string& aPath, TkvDFMFile* aFile);
  std::vector<std::unique_ptr<TkvDFMFile>> FList;
  std::unordered_map<std::string, TkvDFMFile*> FByPath;
};

}  // namespace korvane
