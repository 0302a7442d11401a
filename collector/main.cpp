// Collector: captures the lines of point-of-sale and access-control
// devices on serial ports, hands each to the recorder over the text link
// and stores the texts the recorder kept with its frames in the text
// database.

#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "collector/capture_loop.h"
#include "collector/device_table.h"
#include "collector/text_db_writer.h"
#include "common/program_help.h"
#include "platform/db/database.h"
#include "platform/recordkit/device_type_file.h"
#include "platform/recordkit/record_kit.h"
#include "platform/win/named_mutex.h"
#include "platform/win/paths.h"

namespace {

constexpr dvr::ProgramHelp kHelp{
    .name = "Collector",
    .usage = R"(usage: Collector

Reads the serial capture devices of SOFTWARE\COLLECTOR (COM\n: DeviceType,
SetupCollector, Device = the terminal of COMn, /dev/ttyS<n-1> by default;
CAM\n: ConnectType 1 and ConnectIndex n-1 put camera n on COMn's texts),
sends each device's lines to the recorder over the text link (ExternalPort
of halvane.dat) and stores the texts the recorder kept with its frames in
the text database. Runs until it is sent SIGINT or SIGTERM, or its window
"Collector" is sent WM_CLOSE.
)",
    .exitCodes = "0 ended, 1 another Collector runs or no device opened, 2 bad usage.\n"};

std::unique_ptr<db::Database> OpenTextDatabase(const std::filesystem::path& deviceFolder) {
  const recordkit::CRecordKitExt kit(deviceFolder);
  char connection[1024];
  if (!kit.GetConnectionString(connection, sizeof connection)) return nullptr;
  db::Error error;
  std::unique_ptr<db::Database> database = db::OpenDatabase(connection, error);
  if (!database) std::fprintf(stderr, "Collector: text database: %s\n", error.description.c_str());
  return database;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (dvr::IsHelpArgument(argv[i])) return dvr::PrintHelp(kHelp);
    return dvr::UnknownArgument(kHelp.name, argv[i]);
  }
  if (!win::IsFirstInstance("Collector")) {
    std::fprintf(stderr, "Collector: another Collector runs\n");
    return 1;
  }
  // The stop signals are taken by a thread of their own.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  const std::filesystem::path deviceFolder = recordkit::DeviceTypeFolder(win::ProgramFolder());
  std::vector<std::string> problems;
  const collector::DeviceTable table = collector::ReadDeviceTable(deviceFolder, problems);
  for (const std::string& problem : problems) std::fprintf(stderr, "Collector: %s\n", problem.c_str());

  std::unique_ptr<db::Database> database = OpenTextDatabase(deviceFolder);
  std::unique_ptr<collector::CTextDbWriter> writer;
  if (database) {
    writer = std::make_unique<collector::CTextDbWriter>(*database);
    db::Error error;
    if (!writer->Prepare(error))
      std::fprintf(stderr, "Collector: text database: %s\n", error.description.c_str());
  }

  collector::CCaptureLoop loop(table, writer.get());
  if (loop.OpenPorts() == 0) {
    std::fprintf(stderr, "Collector: Serial port is not opened\n");
    return 1;
  }
  std::thread stopper([&] {
    int signal = 0;
    sigwait(&stopSignals, &signal);
    loop.Stop();
  });
  std::printf("Collector: Capturing data ... \n");
  std::fflush(stdout);
  loop.Run();
  // Closed through its window: the signal thread still waits.
  pthread_kill(stopper.native_handle(), SIGTERM);
  stopper.join();
  return 0;
}
