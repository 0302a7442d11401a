#pragma once
// Files handed to the disc writer's burn dialog (libDiscWriter), which runs
// modally until it closes.

#include <QWidget>
#include <filesystem>
#include <vector>

namespace replay {

// False when the disc writer has no built-in burner or its dialog could not
// be made. Files that no longer exist are left off the list.
bool BurnFiles(QWidget* parent, const std::vector<std::filesystem::path>& files);

}  // namespace replay
