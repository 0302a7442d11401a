#include "tools/dvrconfig/show.h"

#include <span>
#include <string>

#include "common/config/system_keys.h"
#include "platform/boards/netlens/source_url.h"

namespace dvrconfig {
namespace {

using namespace dvr::config;

std::string Rect(const tagRECT& r) { return JoinIntList(std::initializer_list<int32_t>{r.left, r.top, r.right, r.bottom}); }

class Printer {
 public:
  explicit Printer(std::ostream& out) : out_(out) {}
  void Section(const std::string& name) { out_ << "\n[" << name << "]\n"; }
  void operator()(std::string_view key, long long value) { out_ << key << '=' << value << '\n'; }
  void operator()(std::string_view key, const char* text) { out_ << key << '=' << text << '\n'; }
  void operator()(std::string_view key, const std::string& text) { out_ << key << '=' << text << '\n'; }
  void List(std::string_view key, std::span<const int32_t> values) { (*this)(key, JoinIntList(values)); }

 private:
  std::ostream& out_;
};

void PrintActions(Printer& p, const std::string& section, const tagEVENT_ACTION* a) {
  if (!a) return;
  p.Section(section);
  p("UseSchedule", a->useSchedule);
  if (!a->alarm && !a->relay && !a->mail && !a->phone && !a->preset) {
    p("Actions", "none");
    return;
  }
  if (a->alarm) {
    // Only the values the action bits have the loader read.
    const tagACTION_ALARM& alarm = *a->alarm;
    p("Action", alarm.action);
    if (alarm.action & ACTION_BUZZER) p("UsePCSpeaker", alarm.usePcSpeaker);
    if (alarm.action & ACTION_SPOT_OUT) p("DwellTime", alarm.dwellTime);
    if (alarm.action & ACTION_POPUP)
      p("PopupPos", std::to_string(alarm.popupX) + "," + std::to_string(alarm.popupY));
  }
  if (a->relay) {
    p("RelayValue", a->relay->relayMask);
    p("RelayDelay", a->relay->relayDelay);
  }
  if (a->mail) {
    p("Subject", a->mail->subject);
    p("Body", a->mail->body);
    p("SendInterval", a->mail->sendInterval);
    p("AttachImage", a->mail->attachImage);
  }
  if (a->phone) {
    for (int i = 0; i < 3; ++i) p("Phone" + std::to_string(i + 1), a->phone->phone[i]);
    p("WaveFile", a->phone->waveFile);
    p("PlayTime", a->phone->playTime);
    p("DialInterval", a->phone->dialInterval);
  }
  if (a->preset)
    for (int i = 0; i < 5; ++i)
      p("Preset" + std::to_string(i + 1),
        std::to_string(a->preset->camera[i]) + "," + std::to_string(a->preset->preset[i]));
}

void PrintSystem(Printer& p, const tagSYSTEM_CONFIG& s) {
  p.Section("System");
  for (const SystemKey& row : kSystemKeys)
    if (RowApplies(row, s)) p(row.ShownName(), ShowRow(row, s));
}

void PrintCamera(Printer& p, int i, const tagCAMERA_CONFIG& c, const tagPTZ_CONFIG& z) {
  p.Section(Indexed("Camera", i + 1));
  p("USE", c.use);
  p("CAMERA_NAME", c.name);
  p("TYPE", c.type);
  p("Network", c.network);
  p("StoreImageOnlyNetwork", c.storeOnlyNetwork);
  p("StoreImageOnly", c.storeOnly);
  p("StoreImageOnlyTV", c.storeOnlyTv);
  p("COMPRESSMODE", c.compressMode);
  p("COMPRESS_RATE", c.compressRate);
  p("COMPRESS_SENDMODE", c.sendMode);
  p("COMPRESS_RATE_NET", c.compressRateNet);
  p("COMPRESS_BITRATE", c.bitRate);
  p("COMPRESS_MAXBITRATE", c.maxBitRate);
  p("COMPRESS_MINBITRATE", c.minBitRate);
  p("PreSave", c.preSave);
  p("PostSave", c.postSave);
  p("SaveSpeedCtrl", c.saveSpeedCtrl);
  p("NormalSaveFrame", c.normalSaveFrame);
  p("EventSaveFrame", c.eventSaveFrame);
  p("PreSkips", c.preSkips);
  for (int d = 0; d < 7; ++d) p.List(Indexed("ScheduleDay", d), c.schedule[d]);
  for (int d = 0; d < 7; ++d) p.List(Indexed("NotifyDay", d), c.notifySchedule[d]);
  p("Bright", c.bright);
  p("Contrast", c.contrast);
  p("Hue", c.hue);
  p("SaturationU", c.saturationU);
  p("SaturationV", c.saturationV);
  p("BrightOV", c.brightOv);
  p("ContrastOV", c.contrastOv);
  p("HueOV", c.hueOv);
  p("SaturationOV", c.saturationOv);
  p("DisplayBright", c.displayBright);
  p("DisplayContrast", c.displayContrast);
  p("DisplayHue", c.displayHue);
  p("DisplaySaturation", c.displaySaturation);
  p("Image_Resolution", c.imageResolution);
  p("Web_Resolution", c.webResolution);
  p("UseSound", c.audioChannel);
  p("Reserved", c.reserved);
  p("CheckCheat", c.checkCheat);
  p("MD_Compare", c.mdCompare);
  p("MD_Count", c.mdCount);
  p("MD_Value", c.mdValue);
  p("MD_Percent", c.mdPercent);
  p("MD_Percent_SliderValue", c.mdPercentSlider);
  p("MD_Base", std::to_string(c.mdBaseWidth) + "," + std::to_string(c.mdBaseHeight));
  for (int z = 0; z < c.mdCount; ++z) p(Indexed("MD_POS", z + 1), Rect(c.mdZones[z]));
  p.List("Motion", c.motion);
  p("MD_CheckInterval", c.mdCheckInterval);
  p("Motion_Event", c.motionEvent);
  p("Loss_Event", c.lossEvent);
  p("Mask_Count", c.maskCount);
  if (c.maskCount > 0) {
    p("Mask_Erase", c.maskErase);
    p("Mask_Width", c.maskWidth);
    p("Mask_Height", c.maskHeight);
    for (size_t m = 0; m < c.masks.size(); ++m)
      p(Indexed("Mask_Rect_", static_cast<int>(m) + 1), Rect(c.masks[m]));
  }
  p("USE_PRIORITY", c.usePriority);
  p("byTH_L", c.thresholdLow);
  p("byTH_H", c.thresholdHigh);
  p("byselTH_Motion", c.thresholdMotion);
  p("PT_USE", z.use);
  p("PT_MODE", z.mode);
  p("PT_NAME", z.name);
  p("PT_NO", z.number);
  p("PT_PARITY", std::string(z.parity ? 1 : 0, z.parity));
  p("PT_PORT", z.port);
  p("PT_ID", z.id);
  p("PT_SPEED", z.speed);
  p("PT_DATABIT", z.dataBits);
  p("PT_STOPBIT", z.stopBits);
  if (c.type != 0 && c.ext) {
    const tagCAMERA_EXT& e = *c.ext;
    p.Section(Indexed("CameraEx", i + 1));
    p("KEY1", netlens::MaskedUrl(e.key1));
    p("KEY2", e.key2);
    p("KEY3", e.key3);
    p("KEY4", e.key4);
    p("KEY5", e.key5);
    p("KEY6", e.key6);
    p("KEY7", e.key7);
    p("KEY8", e.key8[0] == '\0' ? "" : "(set)");  // never the password
    p("KEY9", e.key9);
    p("KEY10", e.key10);
  }
}

void PrintSensor(Printer& p, int i, const tagSENSOR_CONFIG& s) {
  p.Section(Indexed("Sensor", i + 1));
  p("SENSOR_USE", s.use);
  p("SENSOR_TYPE", s.type);
  p("CheckInterval", s.checkInterval);
  p("SENSOR_POS", s.position);
  std::string cameras;
  for (int c = 0; c < kMaxCameras; ++c)
    if (s.linkedCameras[c]) cameras += (cameras.empty() ? "" : ",") + std::to_string(c);
  p("Sen_Camera", cameras);
  p("ForceSave", s.forceSave);
  p("Sensor_Event", s.sensorEvent);
}

}  // namespace

void PrintConfig(std::ostream& out, CConfigStore& store) {
  const tagSYSTEM_CONFIG* s = store.GetSystemRecord();
  if (!s) return;
  Printer p(out);
  out << "; " << store.FilePath().string() << '\n';
  PrintSystem(p, *s);
  const tagSOUND_CONFIG* sound = store.GetSoundRecord();
  p.Section("Sound");
  p("SoundUse", sound->soundUse);
  p("Channels", sound->channelCount);
  p("SoundVolume", sound->soundVolume);
  for (int i = 0; i < s->channelCount; ++i) PrintCamera(p, i, *store.GetCameraRecord(i), store.GetPtzRecords()[i]);
  for (int i = 0; i < kMaxSensors; ++i) PrintSensor(p, i, store.GetSensorRecords()[i]);
  // The actions of every event that is switched on.
  if (s->dateWarningEvent) PrintActions(p, "EVENT_DISK", store.GetActionRecord(EK_DISK, 0));
  if (s->startupEvent) PrintActions(p, "EVENT_STARTUP", store.GetActionRecord(EK_STARTUP, 0));
  if (s->diskWarningEvent)
    PrintActions(p, "EVENT_DISK_WARNING", store.GetActionRecord(EK_DISK_WARNING, 0));
  for (int i = 0; i < s->channelCount; ++i) {
    const tagCAMERA_CONFIG& c = *store.GetCameraRecord(i);
    if (c.motionEvent) PrintActions(p, Indexed("EVENT_MOTION", i + 1), c.motionActions.get());
    if (c.lossEvent) PrintActions(p, Indexed("EVENT_LOSS", i + 1), c.lossActions.get());
    if (c.checkCheat) PrintActions(p, Indexed("CAMERA_MOVE_EVENT_", i + 1), c.moveActions.get());
  }
  for (int i = 0; i < kMaxSensors; ++i) {
    const tagSENSOR_CONFIG& sensor = store.GetSensorRecords()[i];
    if (sensor.sensorEvent) PrintActions(p, Indexed("EVENT_SENSOR", i + 1), sensor.actions.get());
  }
}

}  // namespace dvrconfig
