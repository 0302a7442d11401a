/*
 * Turns a set of machine facts into the CRLF text of the system report. Each section function
 * builds its own lines and cuts them with Bounded, and BuildSystemReport joins the sections and
 * cuts the whole again. Names given in the facts take precedence over the built-in processor and
 * system tables. Nothing here reads the machine or keeps state, so the same facts give the same
 * text.
 */
#include "remotegate/system_report.h"

#include <cstdio>

namespace rgate {
namespace {

std::string Format(const char* format, auto... values) {
  // Longer results are cut to 1,099 characters by snprintf. Names of unknown length are appended
  // as strings instead of passing through here.
  char text[1100];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

// Cut to `limit` characters at the end of the last whole line that fits.
std::string Bounded(std::string text, size_t limit) {
  if (text.size() <= limit) return text;
  // The search starts at limit - 2 so that the two characters of the line end still fit: with 999,
  // the last usable CRLF starts at 997 and 999 characters stay. Text without a line end in that
  // range becomes empty. The limit must be at least 2.
  const size_t end = text.rfind("\r\n", limit - 2);
  text.resize(end == std::string::npos ? 0 : end + 2);
  return text;
}

std::string ProcessorText(const SystemFacts& f) {
  if (!f.processorName.empty()) return "  CPU Type: " + f.processorName;
  if (f.architecture == SystemFacts::kArchitectureUnknown) return "  CPU Type: Unknown";
  if (f.architecture != SystemFacts::kArchitectureX86) return "";
  // A revision of 0x080A splits into model 8 and stepping 10, which at level 6 selects the Celeron
  // 900 text.
  const int model = f.processorRevision >> 8, stepping = f.processorRevision & 0xFF;
  switch (f.processorLevel) {
    case 3: return "  CPU Type: Intel 80386";
    case 4: return "  CPU Type: Intel 80486";
    case 5: return f.mmx ? "  CPU Type: Pentium MMX" : "  CPU Type: Pentium";
    case 6:
      return model == 8 && stepping == 10 ? "  CPU Type: Celeron 900" : "  CPU Type: Pentium (III)";
    default: return "  CPU Type: Pentium IV";
  }
}

std::string OsName(const SystemFacts& f) {
  if (!f.osName.empty()) return "OS : " + f.osName;
  if (f.osPlatform == 1) {
    if (f.osMinor == 0) return "OS : Windows 95";
    if (f.osMinor == 10) return "OS : Windows 98";
    if (f.osMinor == 90) return "OS : Windows Me";
  } else if (f.osPlatform == 2) {
    if (f.osMajor == 3) return "OS : Windows NT 3.51";
    if (f.osMajor == 4) return "OS : Windows NT 4.0";
    if (f.osMajor == 5 && f.osMinor == 0) return "OS : Windows 2000";
    if (f.osMajor == 5 && f.osMinor == 1) return "OS : Windows XP";
  }
  return "";
}

// The result is used as a format string, so each text must hold exactly one %s, for the drive's
// root.
const char* DriveTypeText(SystemFacts::DriveType type) {
  switch (type) {
    case SystemFacts::DriveType::kRemovable: return "%s [DRIVE_REMOVABLE]";
    case SystemFacts::DriveType::kRemote: return "%s [DRIVE_REMOTE] ";
    case SystemFacts::DriveType::kCdRom: return "%s [DRIVE_CDROM] ";
    case SystemFacts::DriveType::kFixed:
    case SystemFacts::DriveType::kRamDisk: return "%s [DRIVE_FIXED] ";
  }
  return "%s ";
}

// For 6 GB, 0x180000000 bytes, the low word 0x80000000 gives 2.0 and the high word 1 gives 4.0.
double Gigabytes(uint64_t bytes) {
  // As the report has always counted: the low word in GB plus 4 GB a unit
  // of the high word.
  return static_cast<double>(bytes & 0xFFFFFFFFu) / 1073741824.0 +
         static_cast<double>(bytes >> 32) * 4.0;
}

}  // namespace

std::string MemoryText(const SystemFacts& f) {
  // Shifting by 20 drops any part of a megabyte: 536,870,912 bytes print as 512, right-aligned in
  // seven places.
  return Bounded(Format("Main Memory : %7.0f MB \r\n", static_cast<double>(f.memoryBytes >> 20)),
                 kMaxSectionChars);
}

std::string HardwareText(const SystemFacts& f) {
  std::string text = "Hardware information: \r\n" + ProcessorText(f);
  text += Format("  Page size: %u\r\n", f.pageSize);
  text += Format("  Minimum application address: %llx\r\n",
                 static_cast<unsigned long long>(f.minAddress));
  text += Format("  Maximum application address: %llx\r\n",
                 static_cast<unsigned long long>(f.maxAddress));
  text += Format("  Active processor mask: %llu\r\n",
                 static_cast<unsigned long long>(f.processorMask));
  text += " \r\n";
  return Bounded(std::move(text), kMaxSectionChars);
}

std::string OsText(const SystemFacts& f) {
  // An unknown system gives an empty name, so the section is then just a blank line.
  return Bounded(OsName(f) + " \r\n", kMaxSectionChars);
}

std::string AdapterText(const SystemFacts& f) {
  std::string display, network, sound;
  // A later device of the same class replaces an earlier one, so one adapter is named for each; a
  // class with no device keeps its label with nothing after it.
  for (const SystemFacts::Device& d : f.devices) {
    if (d.deviceClass == "Display") display = d.description;
    if (d.deviceClass == "Net") network = d.description;
    if (d.deviceClass == "MEDIA") sound = d.description;
  }
  return Bounded("VGA : " + display + " \r\n", kMaxSectionChars) +
         Bounded("LAN : " + network + " \r\n", kMaxSectionChars) +
         Bounded("SOUND : " + sound + " \r\n", kMaxSectionChars);
}

std::string DriveText(const SystemFacts& f) {
  std::string text = "[Drive Info] \r\n";
  for (const SystemFacts::Drive& d : f.drives) {
    const char root[4] = {d.letter, ':', '\\', '\0'};
    text += Format(DriveTypeText(d.type), root);
    if (d.sized)
      text += Format("TotalSize : %.3fGB ", Gigabytes(d.totalBytes)) +
              Format(",FreeSize: %.3fGB \r\n", Gigabytes(d.freeBytes));
    else
      text += "TotalSize : 0GB ,FreeSize : 0GB \r\n";
  }
  text += " \r\n";
  return Bounded(std::move(text), kMaxSectionChars);
}

std::string BuildSystemReport(const SystemFacts& f) {
  // The sections together can exceed 1,999 characters even though each is within 999. The cut
  // takes from the end, so drive lines are lost first.
  return Bounded(MemoryText(f) + HardwareText(f) + OsText(f) + AdapterText(f) + DriveText(f),
                 kMaxReportChars);
}

}  // namespace rgate
