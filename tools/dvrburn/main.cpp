// dvrburn: writes files and folders to a disc or an ISO image file, as the
// disc writer's burn dialog does, without the dialog.
#include <iostream>

#include "platform/win/private_files.h"
#include "tools/dvrburn/burn_command.h"

int main(int argc, char** argv) {
  win::UsePrivateFileMode();
  return dvrburn::RunBurnCommand({argv + 1, argv + argc}, std::cout, std::cerr);
}
