#pragma once

#include "log/UiHooks.h"

namespace korvane {

// The core's hooks served by Qt: yields run the event loop, boxes and
// questions are modal message boxes.
class QtUiHooks : public UiHooks {
 public:
  void ProcessEvents() override;
  void ShowMessageBox(TMsgKind aKind, const std::string& aText) override;
  TMsgAnswer Ask(const std::string& aText, bool withCancel, TMsgAnswer defaultAnswer) override;
};

}  // namespace korvane
