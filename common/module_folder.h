#pragma once
// The program's folder (where its file lies), which the programs make their
// current directory so that relative names find the skin and their siblings.

#include <filesystem>

namespace dvr {

// The folder of the running program file, without a final separator
// (win::ProgramFolder).
std::filesystem::path GetModuleFolder();

// Makes the program's folder the current directory; false when the folder
// cannot be entered.
bool SetCurrentDirToModule();

}  // namespace dvr
