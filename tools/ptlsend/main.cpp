// ptlsend: one text-link record of any kind, its fields from the command
// line, to the recorder's text link (as the capture program's link would).

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "common/program_help.h"
#include "platform/portlink/portlink.h"
#include "platform/win/private_files.h"

namespace {

constexpr dvr::ProgramHelp kHelp{
    .name = "ptlsend",
    .usage = R"(usage: ptlsend [OPTION]...

Sends one text-link record to the recorder listening on the text link's
port (ExternalPort of halvane.dat unless --port is given).

  --kind N            1 show text, 2 open playback, 3 no action, 4 clear text (default 1)
  --device N          the device type (default 0)
  --camera N          flag camera N (0-based; repeatable)
  --preset CAM:VALUE  camera CAM goes to preset VALUE-1 (kind 1; repeatable)
  --relay N           switch relay N (0..3) on (kind 1; repeatable)
  --show-full         show each flagged camera alone (kind 1)
  --lines N           the text's line count (default: counted from the text)
  --time Y,M,D,h,m,s  the time to play back from (kind 2)
  --event N           raise the device's event N (kind 1)
  --text TEXT         the text (up to 511 bytes)
  --data TEXT         raw data after the record
  --port N            the link's port
  --host HOST         the recorder's address (default 127.0.0.1)
  --help, -h          this text
)",
    .exitCodes = "0 sent, 1 not sent, 2 bad usage.\n"};

// Thrown for any bad argument and caught in main, which turns it into the usage error's exit code.
struct Usage {
  std::string problem;
};

// Converts the whole text or throws Usage. Base 0 accepts C notation, so "0x1F" is 31 and "010" is
// 8.
long Number(const std::string& text, long low, long high) {
  // strtol sets errno on overflow but does not clear it on success, so an old value would look
  // like a failure.
  errno = 0;
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 0);
  // Empty text needs its own test, because strtol then stops at the terminator and would pass as
  // 0.
  if (text.empty() || *end != '\0' || errno == ERANGE || value < low || value > high)
    throw Usage{"not a number in " + std::to_string(low) + ".." + std::to_string(high) + ": \"" +
                text + "\""};
  return value;
}

// Reads all options into one record, then connects and sends it. Bad arguments throw before the
// link is touched; the link's failures return 1.
int Run(const std::vector<std::string>& args) {
  // Zeroed, so options not given are sent as 0 and the text field stays terminated.
  tagTEXT_LINK_RECORD record{};
  record.kind = 1;
  std::string data, host = "127.0.0.1";
  // 0 stands for "not given"; --port itself accepts nothing below 1.
  int port = 0;
  bool linesGiven = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& option = args[i];
    // Takes effect when the loop reaches it: a bad option before it is reported first, and in
    // "--text --help" it is simply the text.
    if (dvr::IsHelpArgument(option)) return dvr::PrintHelp(kHelp);
    if (option == "--show-full") {
      record.showFull = 1;
      continue;
    }
    static const std::set<std::string> kValued = {"--kind", "--device", "--camera", "--preset",
                                                  "--relay", "--lines", "--time", "--event",
                                                  "--text", "--data", "--port", "--host"};
    // Checked before the value is looked for, so an unknown option in last place is called unknown
    // and not short of a value.
    if (!kValued.contains(option)) throw Usage{"unknown argument '" + option + "'"};
    if (i + 1 >= args.size()) throw Usage{option + " needs a value"};
    // The next argument is taken whatever it looks like, which lets "--event -1" work.
    const std::string& value = args[++i];
    if (option == "--kind") {
      record.kind = static_cast<uint16_t>(Number(value, 0, 65535));
    } else if (option == "--device") {
      record.device = static_cast<uint32_t>(Number(value, 0, 0x7FFFFFFF));
    } else if (option == "--camera") {
      // The range given to Number is what keeps the index within bounds; the same holds for
      // presets and relays.
      record.cameraFlags[Number(value, 0, 31)] = 1;
    } else if (option == "--preset") {
      // "3:5" stores 5 for camera 3. The value goes into the record as given, and by the usage
      // text means preset 4.
      const size_t colon = value.find(':');
      if (colon == std::string::npos) throw Usage{"--preset needs CAM:VALUE"};
      record.presets[Number(value.substr(0, colon), 0, 31)] =
          static_cast<uint16_t>(Number(value.substr(colon + 1), 0, 65535));
    } else if (option == "--relay") {
      record.relays[Number(value, 0, 3)] = 1;
    } else if (option == "--lines") {
      record.lines = static_cast<uint16_t>(Number(value, 0, 65535));
      linesGiven = true;
    } else if (option == "--time") {
      std::vector<std::string> parts;
      // Splits at the commas and keeps empty pieces: "2024,5,7,9,0,0" gives six, and a comma at
      // the end would make seven.
      for (size_t from = 0;;) {
        const size_t comma = value.find(',', from);
        // For the last piece comma is npos; the huge length that results is cut by substr to the
        // end of the text.
        parts.push_back(value.substr(from, comma - from));
        if (comma == std::string::npos) break;
        from = comma + 1;
      }
      // Must come before the copy, which reads exactly six parts.
      if (parts.size() != 6) throw Usage{"--time needs six numbers"};
      for (size_t f = 0; f < 6; ++f) record.time[f] = static_cast<int16_t>(Number(parts[f], -32768, 32767));
    } else if (option == "--event") {
      record.eventCode = static_cast<int16_t>(Number(value, -32768, 32767));
    } else if (option == "--text") {
      // Leaves room for one zero byte; the copy below does not write it but relies on the zeroed
      // record.
      if (value.size() >= sizeof record.text) throw Usage{"--text is longer than 511 bytes"};
      std::memcpy(record.text, value.data(), value.size());
    } else if (option == "--data") {
      data = value;
    } else if (option == "--port") {
      port = static_cast<int>(Number(value, 1, 65535));
    } else if (option == "--host") {
      host = value;
    }
  }
  // A --lines value wins, even 0. Otherwise a newline counts when text follows it: "A\nB" and
  // "A\nB\n" are both two lines.
  if (!linesGiven && record.text[0] != '\0') {
    int lines = 1;
    for (const char* c = record.text; *c; ++c) lines += *c == '\n' && c[1] != '\0';
    record.lines = static_cast<uint16_t>(lines);
  }
  record.dataLength = static_cast<uint32_t>(data.size());
  // Record and raw data go out as one block, with dataLength set just before to the number of
  // bytes that follow the record.
  std::string bytes(reinterpret_cast<const char*>(&record), sizeof record);
  bytes += data;

  // The configured port is asked for when none was given. It has to be set before connecting; a 0
  // from the next call is reported as no port.
  if (port == 0) port = PTL_ConfiguredPort();
  if (PTL_SetInterfaceValues(nullptr, port, 0) == 0) {
    std::fprintf(stderr, "ptlsend: no text-link port (ExternalPort is 0; see --port)\n");
    return 1;
  }
  if (PTL_Connect(host.c_str()) == 0) {
    std::fprintf(stderr, "ptlsend: nobody listens on the text link at %s port %d\n", host.c_str(),
                 port);
    return 1;
  }
  // The result is kept until PTL_End has run, so the link is ended whether or not the record was
  // taken.
  const int sent = PTL_SendRecord(reinterpret_cast<const tagTEXT_LINK_RECORD*>(bytes.data()),
                                  bytes.size());
  PTL_End();
  if (sent == 0) {
    std::fprintf(stderr, "ptlsend: the record was not taken\n");
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  win::UsePrivateFileMode();
  try {
    return Run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const Usage& usage) {
    return dvr::UsageError(kHelp.name, usage.problem);
  }
}
