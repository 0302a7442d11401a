// CConfigStore: the camera, pan/tilt, network-camera and sensor sections.
#include <algorithm>
#include <cstring>

#include "common/config/config_store.h"
#include "common/config/system_section.h"

namespace dvr::config {
namespace {

// A RECT value "left, top, right, bottom" into `rect`; slots without a value
// keep what the rectangle held.
void ScanRect(const std::string& text, tagRECT& rect) {
  // Starting from the present edges is what keeps them when the text is short: "10,20" over {0, 0,
  // 352, 240} gives {10, 20, 352, 240}.
  int32_t v[4] = {rect.left, rect.top, rect.right, rect.bottom};
  ScanIntList(text, v);
  rect = {v[0], v[1], v[2], v[3]};
}

}  // namespace

// Fills one camera's record and its pan/tilt record from section Camera1 upwards, for a 0-based
// index. Both arrays are created before the index is checked, so even a call that is out of range
// leaves them allocated. It can run without the system and sound records, in which case the values
// it needs from them are read from the file.
void CConfigStore::LoadCamera(int camera, int overlayBoard) {
  if (!cameras_) cameras_ = std::make_unique<std::array<tagCAMERA_CONFIG, kMaxCameras + 1>>();
  if (!ptz_) ptz_ = std::make_unique<std::array<tagPTZ_CONFIG, kMaxCameras + 1>>();
  if (camera < 0 || camera >= kMaxCameras) return;
  tagCAMERA_CONFIG& c = (*cameras_)[camera];
  tagPTZ_CONFIG& p = (*ptz_)[camera];
  const std::string sec = Indexed("Camera", camera + 1);

  c.use = Int(sec, "USE", 0);
  c.type = Int(sec, "TYPE", 0);
  // The extra record is created the first time a type is set and is kept if the type later returns
  // to 0. Readers therefore have to look at type first, as GetCameraExt does.
  if (c.type != 0) {
    if (!c.ext) c.ext = std::make_unique<tagCAMERA_EXT>();
    LoadCameraExt(camera, c.ext.get());
  }

  c.storeOnly = Int(sec, "StoreImageOnly", 0);
  c.storeOnlyTv = Int(sec, "StoreImageOnlyTV", 0);
  c.network = ReadRemoteNetUse(file_);
  c.storeOnlyNetwork = Int(sec, "StoreImageOnlyNetwork", 0);
  // Until here network holds the recorder-wide setting. It ends as 1 only if that is on and
  // StoreImageOnlyNetwork is 0; with the latter at 1 the camera stays off the network.
  if (c.network != 0) c.network = c.storeOnlyNetwork == 0 ? 1 : 0;

  // The limit belongs to the row, so a larger value in the file is entered in the problems.
  c.preSave = Number(sec, keys::Int("PreSave", 0).AtMost(10));
  c.postSave = Int(sec, "PostSave", 1);
  c.saveSpeedCtrl = Int(sec, "SaveSpeedCtrl", 0);
  c.normalSaveFrame = Int(sec, "NormalSaveFrame", 990);
  c.eventSaveFrame = Int(sec, "EventSaveFrame", 990);
  c.preSkips = Int(sec, "PreSkips", 0);
  c.compressMode = Int(sec, "COMPRESSMODE", 0);
  c.compressRate = Int(sec, "COMPRESS_RATE", 60);
  c.sendMode = Int(sec, "COMPRESS_SENDMODE", 0);
  c.compressRateNet = Int(sec, "COMPRESS_RATE_NET", 60);
  c.bitRate = Int(sec, "COMPRESS_BITRATE", -1);
  c.maxBitRate = Int(sec, "COMPRESS_MAXBITRATE", -1);
  c.minBitRate = Int(sec, "COMPRESS_MINBITRATE", -1);

  p.use = Int(sec, "PT_USE", 0);
  p.mode = Int(sec, "PT_MODE", 0);
  file_.StringInto(p.name, sec, "PT_NAME", "NO PANTILT");
  p.number = Int(sec, "PT_NO", 0);
  std::string parity = file_.String(sec, "PT_PARITY", "n");
  // Just the first character counts: "even" is stored as 'e'. The test for an empty string keeps a
  // blank setting from being indexed.
  p.parity = parity.empty() ? '\0' : parity[0];
  p.port = Int(sec, "PT_PORT", 0);
  p.id = Int(sec, "PT_ID", 0);
  p.speed = Int(sec, "PT_SPEED", 9600);
  p.dataBits = Int(sec, "PT_DATABIT", 8);
  p.stopBits = Int(sec, "PT_STOPBIT", 1);

  c.mdCompare = Int(sec, "MD_Compare", 0);
  // This limit also bounds the loop that writes mdZones below, so it has to stay in step with the
  // size of that array.
  c.mdCount = Number(sec, keys::Int("MD_Count", 0).AtMost(kMaxMotionZones));
  c.mdValue = Int(sec, "MD_Value", 10);
  c.mdPercent = Int(sec, "MD_Percent", 0);
  c.mdPercentSlider = Int(sec, "MD_Percent_SliderValue", 80);
  if (c.mdCount > 0) {
    // One work rectangle: a zone that cannot be read repeats the one before.
    tagRECT work;
    for (int z = 0; z < c.mdCount; ++z) {
      ScanRect(file_.String(sec, Indexed("MD_POS", z + 1)), work);
      c.mdZones[z] = work;
    }
  }

  c.mdCheckInterval = Int(sec, "MD_CheckInterval", 500);
  c.imageResolution = Int(sec, "Image_Resolution", 0);
  c.webResolution = Int(sec, "Web_Resolution", 0);
  // The list starts from the record's own values, so a short entry changes only what it names:
  // "704" sets the width and leaves the height as it was. The default "352, 240" applies when the
  // key is absent.
  int32_t base[2] = {c.mdBaseWidth, c.mdBaseHeight};
  file_.List(sec, "MD_Base", "352, 240", base);
  c.mdBaseWidth = base[0];
  c.mdBaseHeight = base[1];

  // Only resolutions 1 and 2 have a motion triple; for others c.motion is left alone. The loaded
  // system record is preferred, so the file is read just when there is none.
  if (c.imageResolution == 1 || c.imageResolution == 2) {
    const char* key = c.imageResolution == 1 ? "MOTION1" : "MOTION2";
    std::string triple = system_ ? (c.imageResolution == 1 ? system_->motion1 : system_->motion2)
                                 : file_.String(kSystemSection, key, "0,0,0");
    ScanIntList(triple, c.motion);
  }

  // Becomes 0 when sound is switched off, which forces every camera to -1 below whatever its
  // UseSound says.
  int audioChannels;
  if (sound_) audioChannels = sound_->soundUse != 0 ? sound_->channelCount : 0;
  else audioChannels = ReadSoundUse(file_) != 0 ? ReadChannelCount(file_) : 0;
  c.audioChannel = audioChannels > 0 ? Int(sec, "UseSound", -1) : -1;
  // Channels are 0-based: with four audio channels, UseSound 3 is kept and 4 becomes -1, the value
  // for no channel.
  if (c.audioChannel >= audioChannels || c.audioChannel < -1) c.audioChannel = -1;

  if (!c.motionActions) c.motionActions = std::make_unique<tagEVENT_ACTION>();
  // The enable value must be read before LoadEventAction, which takes it as an argument. The loss
  // and sensor actions follow the same order.
  c.motionEvent = Int(sec, "Motion_Event", 0);
  LoadEventAction(EK_MOTION, camera, c.motionActions.get(), c.motionEvent);

  // Preset to 1 because a short list leaves its remaining slots alone: "0,0" clears the first two
  // slots of the day and the others stay on.
  for (auto& day : c.schedule) std::fill(std::begin(day), std::end(day), 1);
  for (int d = 0; d < 7; ++d) {
    file_.List(sec, Indexed("ScheduleDay", d), "1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1",
               c.schedule[d]);
    file_.List(sec, Indexed("NotifyDay", d), "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0",
               c.notifySchedule[d]);
  }

  c.bright = Int(sec, "Bright", 110);
  c.contrast = Int(sec, "Contrast", 110);
  c.hue = Int(sec, "Hue", 94);
  c.saturationU = Int(sec, "SaturationU", 127);
  c.saturationV = Int(sec, "SaturationV", 127);
  c.brightOv = Int(sec, "BrightOV", 127);
  c.contrastOv = Int(sec, "ContrastOV", 127);
  c.hueOv = Int(sec, "HueOV", 127);
  c.saturationOv = Int(sec, "SaturationOV", 127);
  // The display values have two sets of keys with different defaults; overlayBoard chooses which
  // set fills the same four fields.
  if (overlayBoard != 0) {
    c.displayBright = Int(sec, "DBrightOV", 127);
    c.displayContrast = Int(sec, "DContrastOV", 127);
    c.displayHue = Int(sec, "DHueOV", 127);
    c.displaySaturation = Int(sec, "DSaturationOV", 127);
  } else {
    c.displayBright = Int(sec, "DBright", 110);
    c.displayContrast = Int(sec, "DContrast", 110);
    c.displayHue = Int(sec, "DHue", 94);
    c.displaySaturation = Int(sec, "DSaturation", 127);
  }
  file_.StringInto(c.name, sec, "CAMERA_NAME");
  c.checkCheat = Int(sec, "CheckCheat", 0);
  c.reserved = file_.Int(kSystemSection, "Reserved", 0);  // checked with section System

  if (!c.lossActions) c.lossActions = std::make_unique<tagEVENT_ACTION>();
  c.lossEvent = Int(sec, "Loss_Event", 0);
  LoadEventAction(EK_LOSS, camera, c.lossActions.get(), c.lossEvent);
  if (!c.moveActions) c.moveActions = std::make_unique<tagEVENT_ACTION>();
  // These actions have no event key of their own: CheckCheat serves as their enable value.
  LoadEventAction(EK_CAMERA_MOVE, camera, c.moveActions.get(), c.checkCheat);

  // Privacy masks are scaled from their base size later: without a base
  // size there are no masks.
  c.maskCount = Number(sec, keys::Int("Mask_Count", 0).AtMost(kMaxMasks));
  // Emptied first so that the resize below creates fresh rectangles; otherwise a mask entry with
  // missing numbers would keep edges from the previous load.
  c.masks.clear();
  if (c.maskCount > 0) {
    c.maskErase = Int(sec, "Mask_Erase", 0);
    c.maskWidth = Int(sec, "Mask_Width", 0);
    c.maskHeight = Int(sec, "Mask_Height", 0);
    // The count is zeroed before the resize, so masks.size() and maskCount agree and the loop does
    // not run.
    if (c.maskWidth <= 0 || c.maskHeight <= 0) c.maskCount = 0;
    c.masks.resize(static_cast<size_t>(c.maskCount));
    for (int m = 0; m < c.maskCount; ++m)
      ScanRect(file_.String(sec, Indexed("Mask_Rect_", m + 1), "0,0,0,0"), c.masks[m]);
  }

  c.usePriority = Int(sec, "USE_PRIORITY", 0);
  c.thresholdLow = Int(sec, "byTH_L", 4);
  c.thresholdHigh = Int(sec, "byTH_H", 7);
  c.thresholdMotion = Int(sec, "byselTH_Motion", 0);
}

// Uses a section of its own, CameraEx1 for camera 0, and fills whichever record the caller passes.
// A null record or an index out of range is ignored.
void CConfigStore::LoadCameraExt(int camera, tagCAMERA_EXT* record) {
  if (!record || camera < 0 || camera >= kMaxCameras) return;
  const std::string sec = Indexed("CameraEx", camera + 1);
  file_.StringInto(record->key1, sec, "KEY1");
  record->key2 = Int(sec, "KEY2", 0);
  record->key3 = Int(sec, "KEY3", 0);
  record->key4 = Int(sec, "KEY4", 0);
  record->key5 = Int(sec, "KEY5", 0);
  record->key6 = Int(sec, "KEY6", 0);
  file_.StringInto(record->key7, sec, "KEY7");
  // The camera's password: its protected form (dvrconfig secret).
  const std::string password = ReadPassword(file_, sec, "KEY8");
  // One byte is held back for the terminating zero; the whole field is cleared before the copy, so
  // no tail of a longer earlier password remains.
  const size_t length = std::min(password.size(), sizeof record->key8 - 1);
  std::fill(std::begin(record->key8), std::end(record->key8), '\0');
  std::copy_n(password.begin(), length, record->key8);
  record->key9 = Byte(sec, "KEY9", 0);
  record->key10 = Byte(sec, "KEY10", 0);
}

void CConfigStore::LoadSensor(int channelCount, int sensor) {
  if (!sensors_) sensors_ = std::make_unique<std::array<tagSENSOR_CONFIG, kMaxSensors>>();
  if (sensor < 0 || sensor >= kMaxSensors) return;
  tagSENSOR_CONFIG& s = (*sensors_)[sensor];
  const std::string sec = Indexed("Sensor", sensor + 1);
  s.use = Int(sec, "SENSOR_USE", 0);
  file_.StringInto(s.position, sec, "SENSOR_POS");
  s.type = Int(sec, "SENSOR_TYPE", 0);
  s.checkInterval = Int(sec, "CheckInterval", 0);
  // Only the first 254 characters of the list are parsed; a number cut at that point is read as
  // the digits left of it.
  s.linkedCount =
      ParseCameraList(channelCount, file_.String(sec, "Sen_Camera").substr(0, 254), s.linkedCameras);
  // These two come from no key: each load puts them back to 0 and -1, so a reload drops the values
  // held while running.
  s.state = 0;
  s.lastState = -1;
  s.forceSave = Int(sec, "ForceSave", 0);
  if (!s.actions) s.actions = std::make_unique<tagEVENT_ACTION>();
  s.sensorEvent = Int(sec, "Sensor_Event", 0);
  LoadEventAction(EK_SENSOR, sensor, s.actions.get(), s.sensorEvent);
}

// Turns a list of 0-based camera numbers into one flag per camera and returns how many entries
// were accepted. flags must have room for kMaxCameras values, all of which are cleared first. With
// four channels, "0,2,7" sets flags 0 and 2 and returns 2: the 7 is passed over without ending the
// list. A repeated number is counted each time.
int CConfigStore::ParseCameraList(int channelCount, std::string_view text, int32_t* flags) {
  int32_t items[kMaxCameras];
  std::fill(std::begin(items), std::end(items), -1);
  ScanIntList(text, items);
  std::fill(flags, flags + kMaxCameras, 0);
  int n = std::clamp(channelCount, 0, kMaxCameras);
  int count = 0;
  for (int i = 0; i < n; ++i) {
    // Unfilled slots hold -1, so this ends the walk after the last number read; a negative number
    // in the text ends it too. At most n entries are looked at, whatever their values.
    if (items[i] < 0) break;
    if (items[i] < n) {
      flags[items[i]] = 1;
      ++count;
    }
  }
  return count;
}

// Gives the camera's type with *buffer filled, 0 for a camera in use whose type is 0, and -1 for a
// bad argument, a camera not in use or a missing record. The buffer is written only in the first
// case, so callers must test the result before using it.
int CConfigStore::GetCameraExt(int camera, tagCAMERA_EXT* buffer) const {
  if (!buffer || camera < 0 || camera >= kMaxCameras || !cameras_) return -1;
  const tagCAMERA_CONFIG& c = (*cameras_)[camera];
  if (c.use == 0) return -1;
  if (c.type == 0) return 0;
  if (!c.ext) return -1;
  *buffer = *c.ext;
  return c.type;
}

bool CConfigStore::HasHybridCameras() const {
  // The hybrid setting overrides the cameras: while it is 0, their types are not even looked at.
  if (!system_ || system_->hybridUse == 0 || !cameras_) return false;
  return std::any_of(cameras_->begin(), cameras_->begin() + LoadedChannelCount(),
                     [](const tagCAMERA_CONFIG& c) { return c.type != 0; });
}

// Changes the loaded records alone. The file keeps its TYPE values, so the next load brings them
// back, and the ext records stay allocated.
void CConfigStore::ClearCameraTypes() {
  if (!cameras_) return;
  for (int i = 0; i < LoadedChannelCount(); ++i) (*cameras_)[i].type = 0;
}

}  // namespace dvr::config
