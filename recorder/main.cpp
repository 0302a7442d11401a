#include <cstring>

#include "platform/win/private_files.h"
#include "recorder/first_run.h"
#include "recorder/recorder_app.h"

int main(int argc, char** argv) {
  win::UsePrivateFileMode();
  if (argc > 1 && std::strcmp(argv[1], "--first-run") == 0) {
    return recorder::FirstRunMain(argc, argv);
  }
  recorder::CRecorderApp app;
  return app.Run(argc, argv);
}
