#pragma once
// The keys of section System of halvane.dat in one table: how each is read,
// its default, the member of the system record it fills, its limits and
// which program reads it. The store loads the system record from the table,
// dvrconfig prints the record from it, and the network server reads its keys
// through it. A key that two programs read with different defaults has one
// row per program, with the reason beside the second row.

#include <climits>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/config/config_file.h"
#include "common/config/setting_problems.h"
#include "common/config/system_config.h"
#include "common/records/main_port.h"

namespace dvr::config {

inline constexpr std::string_view kSystemSection = "System";

enum class KeyKind : uint8_t {
  kInt,         // integer (the private-profile integer reader)
  kByte,        // integer reduced to its lowest 8 bits, then limited
  kText,        // string cut to its field
  kList,        // comma-separated integers; an empty value fills nothing
  kPassword,    // protected form, or clear text as it stands (ReadPassword)
  kMailSecret,  // protected form, or the system scramble (ReadMailSecret)
  kCustom,      // read and shown by the row's own functions
};

// The programs that read a row.
enum KeyReader : uint8_t { kRecorderKey = 1, kServerKey = 2, kBothKey = 3 };

// When the recorder reads a row.
enum class KeyWhen : uint8_t {
  kAlways,
  kWithEmail,  // only while UseEmail is not 0: the e-mail block keeps its content otherwise
  kNtsc,       // only for video standard 0
  kPal,        // only for any other video standard
};

// What a number outside the row's limits becomes.
enum class OutOfRange : uint8_t {
  kClamp,       // the nearer limit
  kUseDefault,  // the row's default (a port number that no socket can have)
};

struct KeyLimit {
  int low;
  int high;
};

// The member of the system record that a row fills.
struct FieldRef {
  int32_t* number = nullptr;
  uint8_t* byte = nullptr;
  std::span<char> text;
  std::span<int32_t> list;

  static FieldRef Of(int32_t& v) {
    FieldRef r;
    r.number = &v;
    return r;
  }
  static FieldRef Of(uint8_t& v) {
    FieldRef r;
    r.byte = &v;
    return r;
  }
  template <size_t N>
  static FieldRef Of(char (&v)[N]) {
    FieldRef r;
    r.text = v;
    return r;
  }
  template <size_t N>
  static FieldRef Of(int32_t (&v)[N]) {
    FieldRef r;
    r.list = v;
    return r;
  }
};

struct SystemKey;
using FieldOf = FieldRef (*)(tagSYSTEM_CONFIG&);
using CustomLoad = void (*)(const ConfigFile&, const SystemKey&, tagSYSTEM_CONFIG&);
using CustomShow = std::string (*)(const tagSYSTEM_CONFIG&);

struct SystemKey {
  std::string_view key;
  KeyKind kind = KeyKind::kInt;
  int number = 0;                 // default of the number kinds
  std::string_view text = {};     // default of the text and list kinds
  FieldOf field = nullptr;        // null for rows only the network server reads
  std::optional<KeyLimit> limit;  // a value read outside it is noted; the kept value lies inside
  OutOfRange outOfRange = OutOfRange::kClamp;
  int (*rule)(int) = nullptr;     // a load rule applied last
  KeyWhen when = KeyWhen::kAlways;
  KeyReader readers = kRecorderKey;
  bool hidden = false;            // shown only as "(set)" or "(empty)"
  std::string_view shownAs = {};  // dvrconfig's name for it when not the key
  CustomLoad load = nullptr;
  CustomShow show = nullptr;

  constexpr std::string_view ShownName() const { return shownAs.empty() ? key : shownAs; }

  constexpr SystemKey Within(int low, int high) const {
    SystemKey k = *this;
    k.limit = KeyLimit{low, high};
    return k;
  }
  constexpr SystemKey AtLeast(int low) const { return Within(low, INT_MAX); }
  constexpr SystemKey AtMost(int high) const { return Within(INT_MIN, high); }
  constexpr SystemKey DefaultOutside(int low, int high) const {
    SystemKey k = Within(low, high);
    k.outOfRange = OutOfRange::kUseDefault;
    return k;
  }
  constexpr SystemKey Then(int (*loadRule)(int)) const {
    SystemKey k = *this;
    k.rule = loadRule;
    return k;
  }
  constexpr SystemKey Only(KeyWhen condition) const {
    SystemKey k = *this;
    k.when = condition;
    return k;
  }
  constexpr SystemKey For(KeyReader programs) const {
    SystemKey k = *this;
    k.readers = programs;
    return k;
  }
  constexpr SystemKey Hidden() const {
    SystemKey k = *this;
    k.hidden = true;
    return k;
  }
  constexpr SystemKey ShownAs(std::string_view name) const {
    SystemKey k = *this;
    k.shownAs = name;
    return k;
  }
};

namespace keys {

constexpr SystemKey Row(std::string_view key, KeyKind kind, FieldOf field) {
  SystemKey k;
  k.key = key;
  k.kind = kind;
  k.field = field;
  return k;
}
constexpr SystemKey Int(std::string_view key, int fallback, FieldOf field = nullptr) {
  SystemKey k = Row(key, KeyKind::kInt, field);
  k.number = fallback;
  return k;
}
constexpr SystemKey Byte(std::string_view key, int fallback, FieldOf field = nullptr) {
  SystemKey k = Row(key, KeyKind::kByte, field);
  k.number = fallback;
  return k;
}
constexpr SystemKey Text(std::string_view key, std::string_view fallback, FieldOf field = nullptr) {
  SystemKey k = Row(key, KeyKind::kText, field);
  k.text = fallback;
  return k;
}
constexpr SystemKey List(std::string_view key, std::string_view fallback, FieldOf field) {
  SystemKey k = Row(key, KeyKind::kList, field);
  k.text = fallback;
  return k;
}
constexpr SystemKey Password(std::string_view key, FieldOf field) {
  return Row(key, KeyKind::kPassword, field).Hidden();
}
constexpr SystemKey MailSecret(std::string_view key, FieldOf field) {
  return Row(key, KeyKind::kMailSecret, field).Only(KeyWhen::kWithEmail);
}
constexpr SystemKey Custom(std::string_view key, std::string_view fallback, CustomLoad load,
                           CustomShow show) {
  SystemKey k = Row(key, KeyKind::kCustom, nullptr);
  k.text = fallback;
  k.load = load;
  k.show = show;
  return k;
}

// The custom rows and load rules.
void LoadShutDownTimes(const ConfigFile& file, const SystemKey& row, tagSYSTEM_CONFIG& s);
std::string ShowShutDownTimes(const tagSYSTEM_CONFIG& s);
void LoadLogOption(const ConfigFile& file, const SystemKey& row, tagSYSTEM_CONFIG& s);
std::string ShowLogOption(const tagSYSTEM_CONFIG& s);
int NoSplitOfEight(int split);
int StoredNotifyMethod(int method);
int NonZeroLoginKey(int key);

inline constexpr int kMaxPort = 65535;
// ServerIPCheckTime in milliseconds must fit 32 bits.
inline constexpr int kMaxCheckMinutes = static_cast<int>(UINT32_MAX / 60000u);

}  // namespace keys

#define DVR_SYSTEM_FIELD(member) [](tagSYSTEM_CONFIG& s) { return FieldRef::Of(s.member); }

// In the order dvrconfig prints them; a row that depends on another comes
// after it (AutoShutDown_Time after AutoShutDown, the e-mail block after
// UseEmail, the resolution lists after VideoSort).
inline constexpr SystemKey kSystemKeys[] = {
    keys::Byte("KILL_FOR_SETUP", 0, DVR_SYSTEM_FIELD(killForSetup)),
    keys::Byte("CCTV_TYPE", 0, DVR_SYSTEM_FIELD(cctvType)),
    keys::Int("BD_OVERLAY", 0, DVR_SYSTEM_FIELD(overlayBoard)),
    keys::Int("BD_TYPE", 2, DVR_SYSTEM_FIELD(boardType)),
    keys::Int("IMAGE_FORMAT", 1, DVR_SYSTEM_FIELD(imageFormat)),
    keys::Int("VideoSort", 0, DVR_SYSTEM_FIELD(videoStandard)),
    keys::Byte("SensorCount", 16, DVR_SYSTEM_FIELD(sensorCount)).Within(0, 32),
    keys::Byte("RelayCount", 4, DVR_SYSTEM_FIELD(relayCount)).Within(0, 16),
    keys::Byte("RelayExCount", 0, DVR_SYSTEM_FIELD(relayExCount)).Within(0, 16),
    keys::Text("DVR_Location", "", DVR_SYSTEM_FIELD(location)),
    keys::Text("DVR_NAME", "", DVR_SYSTEM_FIELD(name)),
    keys::Byte("DATE_MODE", 1, DVR_SYSTEM_FIELD(dateMode)),
    // The views and every per-camera table hold 32 entries.
    keys::Byte("BD_CHANNEL", 16, DVR_SYSTEM_FIELD(channelCount)).Within(1, 32),
    keys::Int("Logoff_time", 10, DVR_SYSTEM_FIELD(logoffTime)),
    keys::Int("INIT_SCR", 4, DVR_SYSTEM_FIELD(initialSplit)).Then(keys::NoSplitOfEight),
    keys::Int("FULL_SCREEN_Mode", 0, DVR_SYSTEM_FIELD(fullScreenMode)),
    keys::Int("WatchDog_USE", 0, DVR_SYSTEM_FIELD(watchdogUse)),
    keys::Int("WatchDog_Time", 60, DVR_SYSTEM_FIELD(watchdogTime)),
    keys::Int("WatchDog_Option", 0, DVR_SYSTEM_FIELD(watchdogOption)),
    keys::Int("WatchDog_Bell", 1, DVR_SYSTEM_FIELD(watchdogBell)),
    keys::Int("WinKeyLock", 0, DVR_SYSTEM_FIELD(winKeyLock)),
    keys::Int("AutoShutDown", 0, DVR_SYSTEM_FIELD(autoShutDown)),
    keys::Custom("AutoShutDown_Time", "", keys::LoadShutDownTimes, keys::ShowShutDownTimes),
    keys::Int("OutCCTVMode", 0, DVR_SYSTEM_FIELD(spotOutMode)),
    keys::Int("OutCCTVInterval", 3, DVR_SYSTEM_FIELD(spotOutInterval)),
    keys::Int("SCR_AutoChange", 2, DVR_SYSTEM_FIELD(screenAutoChange)),
    keys::Int("RemoteNetUse", 0, DVR_SYSTEM_FIELD(remoteNetUse)),
    keys::Text("MainCode", "", DVR_SYSTEM_FIELD(mainCode)),
    keys::Int("NotifyUSE", 0, DVR_SYSTEM_FIELD(notifyUse)),
    keys::Int("NotifyMethod", 0, DVR_SYSTEM_FIELD(notifyMethod)).Then(keys::StoredNotifyMethod),
    keys::Text("RasUser", "", DVR_SYSTEM_FIELD(rasUser)),
    keys::Password("RasPwd", DVR_SYSTEM_FIELD(rasPassword)),
    keys::Text("NotifyIP", "", DVR_SYSTEM_FIELD(notifyIp)),
    keys::Int("ServerUse", 0, DVR_SYSTEM_FIELD(serverUse)).For(kBothKey),
    keys::Text("ServerIP", "", DVR_SYSTEM_FIELD(serverIp)).For(kBothKey),
    keys::Int("ServerIPCheckTime", 0, DVR_SYSTEM_FIELD(serverIpCheckTime)),
    keys::Custom("LogOption", "1,1,1,1,1,1,0", keys::LoadLogOption, keys::ShowLogOption),
    keys::Int("UseEmail", 0, DVR_SYSTEM_FIELD(useEmail)),
    keys::Int("SendMode", 0, DVR_SYSTEM_FIELD(mail.sendMode)).Only(KeyWhen::kWithEmail),
    keys::Text("SMTPServer", "", DVR_SYSTEM_FIELD(mail.smtpServer)).Only(KeyWhen::kWithEmail),
    // An emptied recipient list clears the old recipients.
    keys::Text("ToAddressEx", "", DVR_SYSTEM_FIELD(mail.toAddress)).Only(KeyWhen::kWithEmail),
    keys::Text("FromAddressEx", "dvr@localhost", DVR_SYSTEM_FIELD(mail.fromAddress))
        .Only(KeyWhen::kWithEmail),
    // The recorder's name again, as the sender of its e-mails.
    keys::Text("DVR_NAME", "DVR", DVR_SYSTEM_FIELD(mail.senderName))
        .Only(KeyWhen::kWithEmail)
        .ShownAs("SenderName"),
    keys::MailSecret("Set1", DVR_SYSTEM_FIELD(mail.account)),
    keys::MailSecret("Set2", DVR_SYSTEM_FIELD(mail.password)).Hidden(),
    keys::Int("Sharpness", 8, DVR_SYSTEM_FIELD(sharpness)),
    keys::Int("DiskWarning_Use", 0, DVR_SYSTEM_FIELD(diskWarningUse)),
    keys::Int("DiskWarning_Value", 0, DVR_SYSTEM_FIELD(diskWarningValue)),
    keys::Int("DiskWarning_Option", 0, DVR_SYSTEM_FIELD(diskWarningOption)),
    keys::Int("DiskWarning_Save", 1, DVR_SYSTEM_FIELD(diskWarningSave)),
    keys::Int("DATEWARNING_USE", 0, DVR_SYSTEM_FIELD(dateWarningUse)),
    keys::List("DATEWARNING_STARTDATE", "0, 0, 0", DVR_SYSTEM_FIELD(dateWarningStart)),
    keys::List("DATEWARNING_TIME", "0, 0", DVR_SYSTEM_FIELD(dateWarningTime)),
    keys::Int("DATEWARNING_TERM", 0, DVR_SYSTEM_FIELD(dateWarningTerm)),
    keys::Int("DATEWARNING_Event", 0, DVR_SYSTEM_FIELD(dateWarningEvent)),
    keys::Text("LogFile", "C:\\RecorderLog.dat", DVR_SYSTEM_FIELD(logFile)),
    keys::Text("CDBURN", "", DVR_SYSTEM_FIELD(cdBurn)),
    keys::Int("FrameCount", 0, DVR_SYSTEM_FIELD(frameCount)),
    keys::Int("KeyOnly", 0, DVR_SYSTEM_FIELD(keyOnly)),
    keys::Int("KeyInterval", 4, DVR_SYSTEM_FIELD(keyInterval)),
    keys::Int("Reserved", 0, DVR_SYSTEM_FIELD(reserved)),
    keys::Int("SoundTime", 10000, DVR_SYSTEM_FIELD(soundTime)),
    keys::Text("MOTION1", "0,0,0", DVR_SYSTEM_FIELD(motion1)),
    keys::Text("MOTION2", "0,0,0", DVR_SYSTEM_FIELD(motion2)),
    keys::List("EnableSplits", "1,4,6,9,10,16,33", DVR_SYSTEM_FIELD(enableSplits)),
    // One pair of lists per video standard, into the same slots.
    keys::List("EnableResolutions1", "0,2,4", DVR_SYSTEM_FIELD(enableResolutions))
        .Only(KeyWhen::kNtsc)
        .ShownAs("EnableResolutions"),
    keys::List("EnableResolutions2", "1,3,5", DVR_SYSTEM_FIELD(enableResolutions))
        .Only(KeyWhen::kPal)
        .ShownAs("EnableResolutions"),
    keys::List("EnableResolutionStrings1", "0,0,0", DVR_SYSTEM_FIELD(enableResolutionStrings))
        .Only(KeyWhen::kNtsc)
        .ShownAs("EnableResolutionStrings"),
    keys::List("EnableResolutionStrings2", "0,0,0", DVR_SYSTEM_FIELD(enableResolutionStrings))
        .Only(KeyWhen::kPal)
        .ShownAs("EnableResolutionStrings"),
    keys::Int("LOGSIZE", 5000000, DVR_SYSTEM_FIELD(logSize)),
    keys::Text("LOGUSER", "", DVR_SYSTEM_FIELD(logUser)),
    keys::Password("LOGPW", DVR_SYSTEM_FIELD(logPassword)),
    keys::Text("LOGNAME", "", DVR_SYSTEM_FIELD(logName)),
    keys::Text("LOGSERVER", "", DVR_SYSTEM_FIELD(logServer)),
    keys::Int("LOGMODE", 0, DVR_SYSTEM_FIELD(logMode)),
    keys::Int("SPEAKOUT", 0, DVR_SYSTEM_FIELD(speakOut)),
    keys::Int("RelayAuth", 0, DVR_SYSTEM_FIELD(relayAuth)),
    keys::Int("Startup_Event", 0, DVR_SYSTEM_FIELD(startupEvent)),
    keys::Int("ExternalPort", 0, DVR_SYSTEM_FIELD(externalPort)),
    keys::Byte("Reserved1", 0, DVR_SYSTEM_FIELD(reservedBytes[0])),
    keys::Byte("Reserved2", 0, DVR_SYSTEM_FIELD(reservedBytes[1])),
    keys::Byte("Reserved3", 0, DVR_SYSTEM_FIELD(reservedBytes[2])),
    keys::Byte("Reserved4", 0, DVR_SYSTEM_FIELD(reservedBytes[3])),
    keys::Byte("Reserved5", 0, DVR_SYSTEM_FIELD(reservedBytes[4])),
    keys::Int("Hybrid_Use", 0, DVR_SYSTEM_FIELD(hybridUse)),
    keys::Int("DiskWarningEvent", 0, DVR_SYSTEM_FIELD(diskWarningEvent)),
    // Written "SYSTEM" by some tools; section names match without regard to case.
    keys::Int("AllUser", 0, DVR_SYSTEM_FIELD(allUser)).For(kBothKey),

    // The network server's own reading. Where the recorder reads the key as
    // well, the row above is the recorder's and this one differs:
    // - RemoteNetUse and SoundUse: the server keeps the low byte only, so
    //   256 turns remote access on for the recorder's cameras but leaves the
    //   server idle;
    keys::Byte("RemoteNetUse", 0).For(kServerKey),
    keys::Byte("SoundUse", 0).For(kServerKey),  // the recorder's is in its sound record
    // - BD_CHANNEL: a server started on a system without settings serves
    //   the 4 cameras of the smallest board, not the recorder's 16;
    keys::Byte("BD_CHANNEL", 4).Within(1, 32).For(kServerKey),
    // - DVR_NAME: the site name sent to the relay server is never empty;
    keys::Text("DVR_NAME", "DVR").For(kServerKey),
    // - ServerIPCheckTime: the server registers its address once a day
    //   unless told otherwise, while the recorder only shows the setting.
    keys::Int("ServerIPCheckTime", 1440).Within(0, keys::kMaxCheckMinutes).For(kServerKey),
    keys::Int("NETPORT1", 3000).DefaultOutside(0, keys::kMaxPort).For(kServerKey),
    keys::Int("NETPORT2", 3001).DefaultOutside(0, keys::kMaxPort).For(kServerKey),
    keys::Int("NETPORT3", 3003).DefaultOutside(0, keys::kMaxPort).For(kServerKey),
    keys::Int("NETPORT4", 3005).DefaultOutside(0, keys::kMaxPort).For(kServerKey),
    keys::Int("NETPORT5", 8800).DefaultOutside(0, keys::kMaxPort).For(kServerKey),
    keys::Int("NETPORT6", 4000).DefaultOutside(0, keys::kMaxPort).For(kServerKey),
    keys::Int("NETPORT7", 9099).DefaultOutside(0, keys::kMaxPort).For(kServerKey),
    keys::Int("NETPORT8", 0).DefaultOutside(0, keys::kMaxPort).For(kServerKey),
    keys::Int("NETPORT9", 3007).DefaultOutside(0, keys::kMaxPort).For(kServerKey),
    keys::Int("RGATEKILL", 0).For(kServerKey),
    keys::Int("ModemSpeed", 0).For(kServerKey),
    keys::Byte("RemoteLoginKey", rgate::kDefaultLoginKey)
        .Then(keys::NonZeroLoginKey)
        .For(kServerKey),
    keys::Int("RemoteLoginTimeout", 30).For(kServerKey),
    keys::Int("RemoteIdleTimeout", 0).For(kServerKey),
    keys::Int("RemoteMaxSessions", 256).AtLeast(1).For(kServerKey),
    keys::Int("RemoteMaxPerAddress", 64).AtLeast(1).For(kServerKey),
};

#undef DVR_SYSTEM_FIELD

// The row of `key` that `reader` reads; a key the table lacks does not
// compile.
consteval const SystemKey& KeyOf(KeyReader reader, std::string_view key) {
  for (const SystemKey& row : kSystemKeys)
    if ((row.readers & reader) != 0 && row.key == key) return row;
  throw "no such key in section System";
}
consteval const SystemKey& RecorderKey(std::string_view key) { return KeyOf(kRecorderKey, key); }
consteval const SystemKey& ServerKey(std::string_view key) { return KeyOf(kServerKey, key); }

// A number row's value: its default when the key is missing or empty, the
// low byte for kByte, then the limit and the load rule. A value that is not
// a whole number, or lies outside the limit, goes into `problems` with what
// was used instead.
int ReadNumber(const ConfigFile& file, const SystemKey& row, SettingProblems* problems = nullptr);
// The same for a key of another section (a camera's, a sensor's) described
// by a row of its own.
int ReadNumberIn(const ConfigFile& file, std::string_view section, const SystemKey& row,
                 SettingProblems* problems);
// A text row's value (kText, kPassword, kMailSecret), not yet cut to a field.
std::string ReadText(const ConfigFile& file, const SystemKey& row);

// Whether the recorder reads (and dvrconfig shows) the row for this record.
bool RowApplies(const SystemKey& row, const tagSYSTEM_CONFIG& s);
// Reads the row into the record.
void LoadRow(const ConfigFile& file, const SystemKey& row, tagSYSTEM_CONFIG& s,
             SettingProblems* problems);
// The row's value in the record as dvrconfig prints it.
std::string ShowRow(const SystemKey& row, const tagSYSTEM_CONFIG& s);

// Problems of the file as a whole: it exists but is not a file or cannot be
// read, or holds no section System, so that every key takes its default.
void NoteFileProblems(const ConfigFile& file, SettingProblems& problems);

}  // namespace dvr::config
