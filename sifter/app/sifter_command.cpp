/*
 * Turns the command line into options and the options into start values. ParseSifterCommandLine
 * reads the mask, mode and export switches itself and takes the camera, date and folder from
 * ParseSifterStart; the other functions then fit the date, mask and camera to the clock and the
 * channel count.
 */
#include "sifter/app/sifter_command.h"

#include <cctype>
#include <cstdlib>

#include "common/records/program_arguments.h"

namespace sifter::app {
namespace {

char LetterOf(const std::string& arg) {
  // The casts matter: the ctype functions are undefined for negative char values.
  if (arg.size() < 2 || arg[0] != '/' || !std::isalpha(static_cast<unsigned char>(arg[1]))) return 0;
  return static_cast<char>(std::tolower(static_cast<unsigned char>(arg[1])));
}

bool AllOf(const std::string& text, int (*test)(int)) {
  for (const char c : text)
    if (!test(static_cast<unsigned char>(c))) return false;
  return true;
}

uint32_t MaskOf(const std::string& value) {
  // AllOf accepts an empty text, so that case is tested apart.
  if (value.empty() || value.size() > 9 || !AllOf(value, std::isxdigit)) return 0;
  const unsigned long long mask = std::strtoull(value.c_str(), nullptr, 16);
  // Nine digits can exceed 32 bits: "00000000F" gives 15, "100000000" gives 0.
  return mask > 0xFFFFFFFFull ? 0 : static_cast<uint32_t>(mask);
}

}  // namespace

std::optional<SifterOptions> ParseSifterCommandLine(const std::vector<std::string>& args) {
  SifterOptions options;
  bool maskGiven = false;
  for (const std::string& arg : args) {
    const char letter = LetterOf(arg);
    const std::string value = arg.size() > 2 ? arg.substr(2) : std::string();
    if (letter == 'a') {
      maskGiven = true;
      options.cameraMask = MaskOf(value);
    } else if (letter == 'f') {
      options.startMode = 2;
    } else if (letter == 'p') {
      options.startMode = 1;
    } else if (letter == 'o') {
      // A bare "/o" reads as 0 and so withdraws the right.
      options.exportRight = std::strtol(value.substr(0, 9).c_str(), nullptr, 10) != 0;
    }
  }
  if (!maskGiven) return std::nullopt;
  const dvr::records::SifterStart start = dvr::records::ParseSifterStart(args);
  options.startCamera = start.startCamera.value_or(0);
  options.date = start.date.value_or("");
  options.backupFolder = start.backupFolder.value_or("");
  return options;
}

StartTime StartTimeOf(const std::string& date, const win::SYSTEMTIME& now) {
  StartTime start;
  start.time = win::MakeSystemTime(now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute);
  if (date.size() < 8 || !AllOf(date, std::isdigit)) return start;
  // With 8 to 13 digits only the day is used, at midnight.
  const bool withTime = date.size() >= 14;
  const std::string stamp = date.substr(0, 8) + (withTime ? date.substr(8, 6) : "000000");
  const std::optional<win::SYSTEMTIME> parsed = win::ParseTimeStamp14(stamp);
  if (!parsed) return start;
  start.time = *parsed;
  start.withTime = withTime;
  return start;
}

std::vector<int> AllowedCameras(uint32_t mask, int channels) {
  std::vector<int> cameras;
  // Shifting a 32-bit value by 32 is undefined, hence the second limit. Mask 5 with 16 channels
  // gives cameras 0 and 2.
  for (int camera = 0; camera < channels && camera < 32; ++camera)
    if (mask & (1u << camera)) cameras.push_back(camera);
  return cameras;
}

int StartCameraOf(int camera, int channels) { return camera >= 0 && camera < channels ? camera : 0; }

}  // namespace sifter::app
