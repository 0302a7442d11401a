// CConfigStore: the event-action sections and the event-action record.
#include <optional>

#include "common/config/config_store.h"
#include "common/config/event_action_section.h"

namespace dvr::config {
namespace {

// The section of an event kind; nullopt for the kinds never loaded from the file.
std::optional<std::string> ActionSection(int kind, int index) {
  // Section numbers start at 1 while index starts at 0, so motion index 0 asks for number 1. The
  // disk and start-up kinds have a single section and ignore index. EK_POS has no case here and
  // ends in nullopt.
  switch (kind) {
    case EK_MOTION: return Indexed("EVENT_MOTION", index + 1);
    case EK_SENSOR: return Indexed("EVENT_SENSOR", index + 1);
    case EK_DISK: return "EVENT_DISK";
    case EK_LOSS: return Indexed("EVENT_LOSS", index + 1);
    case EK_STARTUP: return "EVENT_STARTUP";
    case EK_CAMERA_MOVE: return Indexed("CAMERA_MOVE_EVENT_", index + 1);
    case EK_DISK_WARNING: return "EVENT_DISK_WARNING";
    default: return std::nullopt;
  }
}

// The part, created cleared when missing.
template <typename Part>
Part& Ensure(std::unique_ptr<Part>& part) {
  // make_unique value-initializes, so the mail and phone parts, whose members have no
  // initializers, start zeroed, tick counts included.
  if (!part) part = std::make_unique<Part>();
  return *part;
}

// A null part stays null; otherwise the copy is a new object, so two records never share one.
template <typename Part>
std::unique_ptr<Part> CopyPart(const std::unique_ptr<Part>& part) {
  return part ? std::make_unique<Part>(*part) : nullptr;
}

}  // namespace

void tagEVENT_ACTION::ClearParts() {
  alarm.reset();
  relay.reset();
  mail.reset();
  phone.reset();
  preset.reset();
}

// Parts are replaced, not refilled: a pointer taken earlier into one of this record's parts is
// dangling afterwards. The tick counts of the mail and phone parts come over from the other
// record.
void tagEVENT_ACTION::CopyFrom(const tagEVENT_ACTION& other) {
  if (&other == this) return;
  useSchedule = other.useSchedule;
  alarm = CopyPart(other.alarm);
  relay = CopyPart(other.relay);
  mail = CopyPart(other.mail);
  phone = CopyPart(other.phone);
  preset = CopyPart(other.preset);
}

void ReadEventActionSection(const ConfigFile& file, std::string_view sec, tagEVENT_ACTION& record,
                            const EventActionReading& reading) {
  // Only plain numbers can be redirected through reading.number; lists and strings are read from
  // the file itself in either case.
  auto Int = [&](std::string_view section, std::string_view key, int fallback) {
    return reading.number ? reading.number(section, key, fallback)
                          : file.Int(section, key, fallback);
  };
  record.useSchedule = Int(sec, "UseSchedule", 0);

  // Action is both the switch and a bit mask. With 17 (16 + 1) the popup and buzzer bits are set,
  // so UsePCSpeaker and PopupPos are read, while DwellTime is skipped and a refilled part keeps
  // its former dwellTime.
  if (int action = Int(sec, "Action", 0); action != 0) {
    tagACTION_ALARM& alarm = Ensure(record.alarm);
    alarm.action = action;
    if (action & ACTION_BUZZER) alarm.usePcSpeaker = Int(sec, "UsePCSpeaker", 0);
    if (action & ACTION_SPOT_OUT) alarm.dwellTime = Int(sec, "DwellTime", 10000);
    if (action & ACTION_POPUP) {
      int32_t pos[2] = {alarm.popupX, alarm.popupY};
      file.List(sec, "PopupPos", "0,0", pos);
      alarm.popupX = pos[0];
      alarm.popupY = pos[1];
    }
  } else {
    record.alarm.reset();
  }

  if (int relays = Int(sec, "RelayValue", 0); relays != 0) {
    tagACTION_RELAY& relay = Ensure(record.relay);
    // The mask is stored as read: 5 has bits 0 and 2 set and so selects relays 0 and 2.
    relay.relayMask = relays;
    relay.relayDelay = Int(sec, "RelayDelay", 5000);
  } else {
    record.relay.reset();
  }

  if (reading.readMail) {
    if (Int(sec, "UseEmail", 0) != 0) {
      tagACTION_MAIL& mail = Ensure(record.mail);
      mail.attachImage = Int(sec, "AttachImage", 0);
      mail.sendInterval = Int(sec, "SendInterval", 60000);
      file.StringInto(mail.subject, sec, "Subject");
      file.StringInto(mail.body, sec, "Body");
    } else {
      record.mail.reset();
    }
  }

  if (Int(sec, "UsePhone", 0) != 0) {
    tagACTION_PHONE& phone = Ensure(record.phone);
    phone.playTime = Int(sec, "PlayTime", 0);
    phone.dialInterval = Int(sec, "DialInterval", 60000);
    for (int i = 0; i < 3; ++i)
      file.StringInto(phone.phone[i], sec, Indexed("Phone", i + 1));
    file.StringInto(phone.waveFile, sec, "WaveFile");
  } else {
    record.phone.reset();
  }

  if (Int(sec, "UsePreset", 0) != 0) {
    tagACTION_PRESET& preset = Ensure(record.preset);
    for (int i = 0; i < 5; ++i) {
      // The pair starts at -1 for each slot, so a refilled part does not carry a slot's old
      // numbers over. A Preset2 of "3,7" ends up as camera[1] = 3 and preset[1] = 7.
      int32_t pair[2] = {-1, -1};
      file.List(sec, Indexed("Preset", i + 1), "", pair);
      preset.camera[i] = pair[0];
      preset.preset[i] = pair[1];
    }
  } else {
    record.preset.reset();
  }
}

// With enable at 0 the file is not consulted: the parts go and useSchedule keeps its value.
void CConfigStore::LoadEventAction(int kind, int index, tagEVENT_ACTION* record, int enable) {
  if (!record) return;
  if (enable == 0) {
    record->ClearParts();
    return;
  }
  std::optional<std::string> section = ActionSection(kind, index);
  // A kind without a section leaves the record exactly as it was, parts included.
  if (!section) return;
  ReadEventActionSection(
      file_, *section, *record,
      {.readMail = IsEmailUsed(),
       .number = [this](std::string_view sec, std::string_view key, int fallback) {
         return Int(sec, key, fallback);
       }});
}

}  // namespace dvr::config
