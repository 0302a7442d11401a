// dvrstamp: reads back the export stamp of pictures and AVI files.
#include <iostream>

#include "platform/win/private_files.h"
#include "tools/dvrstamp/stamp_command.h"

int main(int argc, char** argv) {
  win::UsePrivateFileMode();
  return dvrstamp::RunStampCommand({argv + 1, argv + argc}, std::cout, std::cerr);
}
