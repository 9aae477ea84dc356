#pragma once

#include <string>

namespace korvane {

// Folder of the running program, ending in "/". The files that live beside the
// program (kvdefs.ini, Korvane.ini, the Log folder) are found through it.
std::string ProgramFolder();

// File name of the running program without its extension.
std::string ProgramName();

// Makes ProgramFolder() return `folder` (a trailing "/" is added when missing),
// so that tests can keep their files out of the build tree. An empty text
// restores the real program folder.
void SetProgramFolder(const std::string& folder);

}  // namespace korvane
