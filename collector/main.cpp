// Collector: captures the lines of point-of-sale and access-control
// devices on serial ports, UDP and TCP, hands each to the recorder over the
// text link and stores the texts the recorder kept with its frames in the
// text database.

#include "collector/collector_app.h"
#include "common/program_help.h"

namespace {

constexpr dvr::ProgramHelp kHelp{
    .name = "Collector",
    .usage = R"(usage: Collector

Five seconds after its start opens the capture devices of SOFTWARE\COLLECTOR
(COM\n: DeviceType, SetupCollector, Device = the terminal of COMn,
/dev/ttyS<n-1> by default; LAN\n: ProtocolType 1 UDP or 2 TCP on Port, only
from Address when set; CAM\n: ConnectType 1 COM or 2 LAN and ConnectIndex
put camera n on that device's texts), sends each device's lines to the
recorder over the text link (ExternalPort of halvane.dat) and stores the
texts the recorder kept with its frames in the text database; with [CMS]
USECMS=1 each stored text is also told to RemoteGate. Only the device types
of GearKit.ini beside the program are served (every type without it).
A line on standard output gives the state the tray shows. Runs until it is
sent SIGINT or SIGTERM, or its window "Collector" is sent WM_CLOSE.
)",
    .exitCodes = "0 ended, 1 another Collector runs, 2 bad usage.\n"};

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (dvr::IsHelpArgument(argv[i])) return dvr::PrintHelp(kHelp);
    return dvr::UnknownArgument(kHelp.name, argv[i]);
  }
  return collector::CCollectorApp().Run(argc, argv);
}
