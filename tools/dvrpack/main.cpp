// dvrpack: lists, extracts and builds clip packages.
#include <iostream>

#include "platform/win/private_files.h"
#include "tools/dvrpack/pack_command.h"

int main(int argc, char** argv) {
  win::UsePrivateFileMode();
  return dvrpack::RunPackCommand({argv + 1, argv + argc}, std::cout, std::cerr);
}
