// dvrclient: a command-line client of the recorder's network protocol.

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "common/program_help.h"
#include "common/records/main_port.h"
#include "platform/win/private_files.h"
#include "tools/dvrclient/audio_commands.h"
#include "tools/dvrclient/control_commands.h"
#include "tools/dvrclient/dvr_client.h"
#include "tools/dvrclient/event_commands.h"
#include "tools/dvrclient/live_commands.h"
#include "tools/dvrclient/recorded_commands.h"
#include "tools/dvrclient/setup_commands.h"

namespace {

// The usage text is one literal joined from its neighbours, so DVRCLIENT_RECORDED_USAGE has to be
// a string literal as well. Defaults and exit codes are repeated here by hand: a change to
// LiveOptions, PortOptions or Exit needs the same change in this text.
constexpr dvr::ProgramHelp kHelp{
    .name = "dvrclient",
    .usage =
        "usage: dvrclient --user NAME [options] [command...]\n"
        "Connects to the main port of a recorder's network server, logs in as NAME,\n"
        "then runs the commands in order:\n"
        "  hello         the hello and status reply (version, session key, cameras)\n"
        "  names [CAM]   the camera names, of all cameras or of camera CAM, numbered\n"
        "                from 0 as the protocol does (camera 00 is the window's 1)\n"
        "  version       the version reply\n"
        "  echo          the echo reply\n"
        "  sysinfo       the server machine's report (\"IF\"): memory, processor, system,\n"
        "                adapters and drives\n"
        "  live CAMS     the live stream of cameras CAMS (from 0, e.g. 1,3) on the main\n"
        "                port: a line per frame header and status, each camera's frames\n"
        "                into OUT-camNN.m4v (ffprobe -f m4v); run it last\n"
        "  stream CAMS   the same from the live-stream port, with the hello's key\n"
        "  snapshot CAM [CODE]  one live picture (\"DB\"; CODE SS, 11, 22 (default),\n"
        "                33 or 44 from best to smallest) into OUT-snapshot-camNN.m4v\n"
        DVRCLIENT_RECORDED_USAGE
        "  register [N]  register for event notices (\"EN\"), then print and\n"
        "                acknowledge N (default 1) \"EM\" records; run it last\n"
        "  control REQ...  requests on the control port (--control-port), the log-in\n"
        "                kept open; \\xHH in REQ is a byte (PT01ZI05, GC990A\\x01\\x00\\x00\\x00);\n"
        "                prints each reply and push within --wait MS (default 700); last\n"
        "  talk WAV      sends the WAV file (16-bit PCM, mono) as PCM packets on the\n"
        "                audio port (--audio-port, default 8800) at its own pace\n"
        "  listen WAV [S]  the audio port's packets for S seconds (default 5) into WAV\n"
        "  audio-mode CAM L|S|D|N  the recorder listens on, speaks to, does both with\n"
        "                or leaves camera CAM's sound (\"GA\"; before listen or talk)\n"
        "  setup get-config|put-config|get-users|put-users FILE  halvane.dat (its\n"
        "                secrets blank) or the user file (passwords empty) from or to\n"
        "                the setup port (--setup-port); an administrator's log-in\n"
        "  udp-listen PORT [N]  print N (default 1) UDP event notices sent to PORT\n"
        "                of the --host address (0.0.0.0: any); alone, without --user\n"
        "  station PORT [N]  a central station: print N (default 1) reports sent to\n"
        "                PORT of the --host address; alone, without --user\n"
        "The server answers nothing before a log-in, so --user is needed; the\n"
        "account needs the remote right. Every argument is checked before connecting.\n"
        "options:\n"
        "  --host ADDR       server address (default 127.0.0.1)\n"
        "  --port N          main port (default 3000)\n"
        "  --user NAME       log in as NAME; the password is taken from the\n"
        "                    environment variable DVR_PASSWORD, else from the first\n"
        "                    line of standard input\n"
        "  --scramble        send the name and password scrambled under the login key\n"
        "  --login-key K     the login key (default the server's default)\n"
        "  --timeout MS      how long to wait for each reply (default 5000)\n"
        "  --size N          live size mode 0 (full) to 6 (default 0)\n"
        "  --quality Q       live quality 10 to 99, re-encoded (default 0: as recorded)\n"
        "  --frames N        live frames to take from each camera (default 10)\n"
        "  --live-port N     the live-stream port (default 3007)\n"
        "  --out PREFIX      where live frames and snapshots go (default live)\n"
        "  --control-port N  the control port (default 3001)\n"
        "  --audio-port N    the audio port (default 8800)\n"
        "  --setup-port N    the setup port (default 3003)\n"
        "  --wait MS         how long control waits for replies (default 700)\n",
    .exitCodes =
        "0 done, 1 the server has no such camera (or refused a request on the\n"
        "recordings, or has nothing there), 2 bad usage, 3 log-in refused,\n"
        "4 no reply, 5 no connection.\n"};

// These values are what the process returns. The run functions of the other files return plain
// numbers that main passes on unchanged, so they must agree with these. Note that kRefused is 3
// here, a refused log-in, but 1 in the live commands, a refused camera.
enum Exit {
  kDone = 0,
  kNoSuchCamera = 1,
  kUsageError = dvr::kExitUsage,
  kRefused = 3,
  kNoReply = 4,
  kNoConnection = 5
};

// Sent as the camera number of the names request to ask for the whole list; it also tells
// RunCommand that an empty list is no error.
constexpr int kAllCameras = 99;
constexpr int kMaxCamera = 31;

// One command ready to run. At most one of the optional members is filled, and RunCommand chooses
// by that member first; the simple commands leave them all empty and are told apart by name.
// ParseCommands fills the first four members by position, so their order matters.
struct Command {
  std::string name;
  int camera = kAllCameras;  // names
  std::optional<dvrclient::LiveCommand> live;
  std::optional<dvrclient::RecordedCommand> recorded;
  std::optional<dvrclient::EventCommand> event{};
  std::optional<dvrclient::ControlCommand> control{};
  std::optional<dvrclient::AudioCommand> audio{};
  std::optional<dvrclient::SetupCommand> setup{};
};

// Call it straight after the failed call: the client keeps one error text, which a later failure
// replaces. Whatever went wrong, the result is kNoReply.
int Fail(const dvrclient::DvrClient& client) {
  std::cerr << "dvrclient: " << client.error() << "\n";
  return kNoReply;
}

// The environment variable wins as soon as it is set, even to an empty text, and standard input is
// then not touched. Input that has already ended gives an empty password.
std::string Password() {
  if (const char* env = std::getenv("DVR_PASSWORD")) return env;
  std::string line;
  std::getline(std::cin, line);
  return line;
}

// Takes neither a sign nor more than five digits, so the atoi calls that follow it cannot
// overflow; the largest value is 99999. Narrower ranges are the callers' to check.
bool IsNumber(const std::string& text) {
  return !text.empty() && text.size() <= 5 && text.find_first_not_of("0123456789") == std::string::npos;
}

// The words after the options: each command, "names" with its camera.
std::optional<std::vector<Command>> ParseCommands(const std::vector<std::string>& words) {
  std::vector<Command> commands;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (dvrclient::IsRecordedCommand(word)) {
      std::string error;
      auto recorded = dvrclient::ParseRecordedCommand(words, i, error);
      if (!recorded) {
        dvr::UsageError(kHelp.name, error);
        return std::nullopt;
      }
      commands.push_back(Command{word, kAllCameras, std::nullopt, recorded});
      --i;  // the loop steps past the command's last word
      continue;
    }
    // The commands of the audio, control and event files: parsed into
    // their own member of the command.
    auto take = [&](auto parse, auto member) {
      // The parser moves i to the last word it used, and the loop's own ++i then reaches the next
      // command. `member` is a pointer to a member, so the same code can fill audio, control,
      // setup or event.
      std::string error;
      auto parsed = parse(words, &i, error);
      if (!parsed) {
        dvr::UsageError(kHelp.name, error);
        return false;
      }
      Command command{word, kAllCameras, std::nullopt, std::nullopt};
      command.*member = *parsed;
      commands.push_back(command);
      return true;
    };
    if (dvrclient::IsAudioCommand(word) || word == "control" || word == "setup" ||
        dvrclient::IsEventCommand(word)) {
      // The last branch stands for the event commands, so a new family of commands has to be added
      // to the condition above as well as to this chain, or it would be parsed as an event.
      const bool ok = dvrclient::IsAudioCommand(word) ? take(dvrclient::ParseAudioCommand, &Command::audio)
                      : word == "control" ? take(dvrclient::ParseControlCommand, &Command::control)
                      : word == "setup"   ? take(dvrclient::ParseSetupCommand, &Command::setup)
                                          : take(dvrclient::ParseEventCommand, &Command::event);
      if (!ok) return std::nullopt;
      continue;
    }
    if (dvrclient::IsLiveCommand(word)) {
      std::string error;
      auto live = dvrclient::ParseLiveCommand(words, &i, error);
      if (!live) {
        dvr::UsageError(kHelp.name, error);
        return std::nullopt;
      }
      commands.push_back(Command{word, kAllCameras, *live, std::nullopt});
      continue;
    }
    // What is left are the commands that need no parser of their own; RunCommand tells them apart
    // by name.
    if (word != "hello" && word != "names" && word != "version" && word != "echo" &&
        word != "sysinfo") {
      dvr::UsageError(kHelp.name, "unknown command '" + word + "'");
      return std::nullopt;
    }
    Command command{word, kAllCameras, std::nullopt, std::nullopt};
    // "names 3 hello" asks for camera 3 and "names hello" for all of them, as a word that is no
    // number is left for the next round. A number above 31 is an error, so 99 cannot be typed to
    // mean all.
    if (word == "names" && i + 1 < words.size() && IsNumber(words[i + 1])) {
      command.camera = std::atoi(words[++i].c_str());
      if (command.camera > kMaxCamera) {
        dvr::UsageError(kHelp.name, "camera " + words[i] + " is out of range (0 to 31)");
        return std::nullopt;
      }
    }
    commands.push_back(command);
  }
  return commands;
}

struct PortOptions {
  int controlPort = 3001;
  int audioPort = 8800;
  int setupPort = 3003;
  // Much shorter than the general time-out, because control has no other sign that the replies are
  // over: a request on an open connection costs at least this wait.
  int waitMs = 700;
};

// Runs one parsed command and returns its exit code. Some commands talk through the logged-in
// client, while others are given the host and a port of their own. The client is open during those
// too, as main holds it until the last command has ended.
int RunCommand(dvrclient::DvrClient& client, const Command& command, const std::string& host,
               const dvrclient::LiveOptions& live, const PortOptions& ports) {
  if (command.audio)
    return command.audio->name == "audio-mode"
               ? dvrclient::RunAudioMode(client, *command.audio)
               : dvrclient::RunAudioCommand(host, ports.audioPort, *command.audio);
  if (command.setup)
    return dvrclient::RunSetupCommand(host, ports.setupPort, *command.setup, live.timeoutMs);
  if (command.control)
    return dvrclient::RunControlCommand(host, ports.controlPort, *command.control, ports.waitMs);
  if (command.live) return dvrclient::RunLiveCommand(client, host, *command.live, live);
  if (command.recorded) return dvrclient::RunRecordedCommand(client, *command.recorded);
  if (command.event) return dvrclient::RunRegister(client, *command.event);
  if (command.name == "hello") {
    auto hello = client.Hello();
    if (!hello) return Fail(client);
    char key[16];
    // Always eight digits, with zeros in front: a key of 0x1f prints as 0000001f.
    std::snprintf(key, sizeof key, "%08x", hello->sessionKey);
    std::cout << "hello: version=" << hello->version << " key=" << key
              << " pos=" << hello->posButton << " channels=" << hello->channels
              << " cameras=" << hello->cameras << "\n";
  } else if (command.name == "names") {
    auto names = client.CameraNames(command.camera);
    if (!names) return Fail(client);
    // For a single camera an empty list means that the server does not have it, which gets its own
    // exit code. For all cameras an empty list prints nothing and counts as done.
    if (names->empty() && command.camera != kAllCameras) {
      std::cerr << "dvrclient: the server has no camera " << command.camera
                << " (\"names\" lists them all)\n";
      return kNoSuchCamera;
    }
    for (const auto& [number, name] : *names) {
      char digits[8];
      std::snprintf(digits, sizeof digits, "%02d", number);
      std::cout << "camera " << digits << ": " << name << "\n";
    }
  } else if (command.name == "sysinfo") {
    // The ten-byte head holds "IF00", four digits of length and two more bytes. If sending fails,
    // no read is tried, so there is no wait for an answer that cannot come.
    const auto head = client.Send("IF00") ? client.Read(10) : std::nullopt;
    // The search starts at 4, and a result below 8 means that one of the four length characters is
    // no digit. Finding none gives npos, which is large and passes. This must come before
    // std::stoul, which throws on text without a number; "0123" gives 123 bytes to read.
    if (!head || head->compare(0, 4, "IF00") != 0 ||
        head->find_first_not_of("0123456789", 4) < 8)
      return Fail(client);
    const auto text = client.Read(static_cast<size_t>(std::stoul(head->substr(4, 4))));
    if (!text) return Fail(client);
    // For "a\r\nb" the first end is 1, which prints "a" and moves to 3; then no end is found,
    // substr stops at the end of the text, "b" is printed and the loop breaks. A text that ends in
    // CRLF gives no empty line after it.
    for (size_t at = 0; at < text->size();) {  // CRLF lines as plain lines
      const size_t end = text->find("\r\n", at);
      std::cout << text->substr(at, end - at) << "\n";
      if (end == std::string::npos) break;
      at = end + 2;
    }
  } else if (command.name == "version") {
    auto version = client.Version();
    if (!version) return Fail(client);
    std::cout << "version: " << *version << "\n";
  } else {
    // Echo is the one simple command left, since ParseCommands refuses unknown words.
    auto echo = client.Echo();
    if (!echo) return Fail(client);
    std::cout << "echo: " << *echo << "\n";
  }
  return kDone;
}

}  // namespace

// Works in a fixed order: read the arguments, check the ranges, parse every command, run a
// listening command if it comes first, and only then connect, log in and run the rest. Mistakes in
// the usage thus end the program before the server sees anything.
int main(int argc, char** argv) {
  win::UsePrivateFileMode();
  std::string host = "127.0.0.1", user;
  int port = 3000, timeoutMs = 5000, loginKey = rgate::kDefaultLoginKey;
  bool scramble = false;
  dvrclient::LiveOptions live;
  PortOptions ports;
  std::vector<std::string> words;
  // Command words are collected and parsed after the loop, so options may stand before, between or
  // behind them: "live 1 --frames 5" works like "--frames 5 live 1".
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Takes the next argument whatever it looks like and moves the loop past it, so "--user
    // --scramble" sets the name to "--scramble".
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= argc) return std::nullopt;
      return argv[++i];
    };
    // Leaves `into` as it was when the value is missing or no number. It checks digits only; the
    // ranges follow after the loop.
    auto number = [&](int& into) {
      std::optional<std::string> text = value();
      if (!text || !IsNumber(*text)) return false;
      into = std::atoi(text->c_str());
      return true;
    };
    // Help ends the program at once, so arguments behind it are not looked at.
    if (dvr::IsHelpArgument(arg)) {
      return dvr::PrintHelp(kHelp);
    } else if (arg == "--host" || arg == "--user") {
      std::optional<std::string> text = value();
      if (!text || text->empty()) return dvr::UsageError(kHelp.name, arg + " needs a value");
      (arg == "--host" ? host : user) = *text;
    } else if (arg == "--port" || arg == "--login-key" || arg == "--timeout") {
      int& into = arg == "--port" ? port : arg == "--login-key" ? loginKey : timeoutMs;
      if (!number(into)) return dvr::UsageError(kHelp.name, arg + " needs a number");
    } else if (arg == "--size" || arg == "--quality" || arg == "--frames" ||
               arg == "--live-port") {
      int& into = arg == "--size"      ? live.sizeMode
                  : arg == "--quality" ? live.quality
                  : arg == "--frames"  ? live.frames
                                       : live.livePort;
      if (!number(into)) return dvr::UsageError(kHelp.name, arg + " needs a number");
    } else if (arg == "--control-port" || arg == "--audio-port" || arg == "--setup-port" ||
               arg == "--wait") {
      if (!number(arg == "--wait"           ? ports.waitMs
                  : arg == "--audio-port" ? ports.audioPort
                  : arg == "--setup-port" ? ports.setupPort
                                          : ports.controlPort))
        return dvr::UsageError(kHelp.name, arg + " needs a number");
    } else if (arg == "--out") {
      std::optional<std::string> text = value();
      if (!text || text->empty()) return dvr::UsageError(kHelp.name, arg + " needs a value");
      live.out = *text;
    } else if (arg == "--scramble") {
      scramble = true;
    } else if (arg.rfind("-", 0) == 0) {
      // Any other argument that begins with "-" ends here, so a command cannot take a word like
      // that; a file named -x has to be given as ./-x.
      return dvr::UnknownArgument(kHelp.name, arg);
    } else {
      words.push_back(arg);
    }
  }
  if (port <= 0 || port > 65535) return dvr::UsageError(kHelp.name, "--port takes 1 to 65535");
  // With 0 the client's reads would give up before looking at the socket.
  if (timeoutMs <= 0) return dvr::UsageError(kHelp.name, "--timeout takes 1 ms or more");
  // The key travels as one byte, so 255 is the limit and the cast to uint8_t below loses nothing.
  // A key of 0 would leave that byte as it is in a plain log-in.
  if (loginKey <= 0 || loginKey > 255) return dvr::UsageError(kHelp.name, "--login-key takes 1 to 255");
  if (const std::string bad = dvrclient::CheckLiveOptions(live); !bad.empty())
    return dvr::UsageError(kHelp.name, bad);
  // One --timeout serves both the main connection and the live commands, in place of the default
  // in LiveOptions.
  live.timeoutMs = timeoutMs;
  // The whole list is parsed here, so an error in the last command prevents the first one from
  // running.
  const std::optional<std::vector<Command>> commands = ParseCommands(words);
  if (!commands) return kUsageError;
  // These commands wait for the server to come to them, so they are handled before the test for
  // --user and without a connection. --host is then the local address to listen on.
  if (!commands->empty() &&
      (commands->front().name == "udp-listen" || commands->front().name == "station")) {
    const Command& alone = commands->front();
    if (commands->size() > 1) return dvr::UsageError(kHelp.name, alone.name + " runs alone");
    return alone.name == "station" ? dvrclient::RunStation(*alone.event, host, timeoutMs)
                                   : dvrclient::RunUdpListen(*alone.event, host, timeoutMs);
  }
  if (user.empty()) {
    return dvr::UsageError(kHelp.name,
                           "--user NAME is needed: the server answers nothing before a log-in");
  }

  // One connection serves the log-in and the commands after it, and it is closed when main
  // returns.
  dvrclient::DvrClient client(timeoutMs);
  if (!client.Connect(host, port)) {
    std::cerr << "dvrclient: " << client.error() << "\n";
    return kNoConnection;
  }
  // Password() is called after the connection stands, so standard input is not read when the
  // server cannot be reached. Without --scramble the key is left out and name and password go as
  // they are, even if --login-key was given.
  auto reply = client.Login(user, Password(),
                            scramble ? std::optional<uint8_t>(static_cast<uint8_t>(loginKey))
                                     : std::nullopt);
  if (!reply) return Fail(client);
  std::cout << "login: " << reply->result << " rights=" << reply->rights << "\n";
  // Only "NO" stops here; any other result, such as "OO" for a limited time, goes on to the
  // commands.
  if (reply->result == "NO") {
    std::cerr << "dvrclient: the server refused the log-in of \"" << user
              << "\": the name or password is wrong, or the account lacks the remote right\n";
    return kRefused;
  }
  // The first command that fails ends the run and gives the exit code; those behind it are not
  // started. With no commands at all the program just logs in and returns 0.
  for (const Command& command : *commands) {
    if (const int status = RunCommand(client, command, host, live, ports); status != kDone) return status;
  }
  return kDone;
}
