#pragma once
// Per-camera and per-sensor records of the configuration store, filled from
// the Camera%d, CameraEx%d and Sensor%d sections of halvane.dat.

#include <cstdint>
#include <memory>
#include <vector>

#include "common/config/event_action.h"

namespace dvr::config {

constexpr int kMaxCameras = 32;
constexpr int kMaxSensors = 32;
constexpr int kMaxMotionZones = 50;
// Privacy masks a camera may carry; more are ignored.
constexpr int kMaxMasks = 50;

struct tagRECT {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const tagRECT&) const = default;
};

// Network-camera connection values (section CameraEx%d), loaded only for a
// camera whose TYPE is not 0. KEY1 .. KEY10 mean what the network-camera
// binding makes of them.
struct tagCAMERA_EXT {
  char key1[255] = {};
  int32_t key2 = 0, key3 = 0, key4 = 0, key5 = 0, key6 = 0;
  char key7[50] = {};
  char key8[50] = {};
  uint8_t key9 = 0;
  uint8_t key10 = 0;
};

struct tagCAMERA_CONFIG {
  int32_t use = 0;                  // USE
  char name[50] = {};               // CAMERA_NAME
  int32_t type = 0;                 // TYPE: not 0 = network camera
  int32_t network = 0;              // from System RemoteNetUse and StoreImageOnlyNetwork
  int32_t storeOnlyNetwork = 0;     // StoreImageOnlyNetwork
  int32_t storeOnly = 0;            // StoreImageOnly
  int32_t storeOnlyTv = 0;          // StoreImageOnlyTV
  int32_t compressMode = 0;         // COMPRESSMODE
  int32_t compressRate = 0;         // COMPRESS_RATE
  int32_t sendMode = 0;             // COMPRESS_SENDMODE
  int32_t compressRateNet = 0;      // COMPRESS_RATE_NET
  int32_t bitRate = 0;              // COMPRESS_BITRATE
  int32_t maxBitRate = 0;           // COMPRESS_MAXBITRATE
  int32_t minBitRate = 0;           // COMPRESS_MINBITRATE
  int32_t preSave = 0;              // PreSave, at most 10
  int32_t postSave = 0;             // PostSave
  int32_t saveSpeedCtrl = 0;        // SaveSpeedCtrl
  int32_t normalSaveFrame = 0;      // NormalSaveFrame
  int32_t eventSaveFrame = 0;       // EventSaveFrame
  int32_t preSkips = 0;             // PreSkips
  int32_t schedule[7][24] = {};     // ScheduleDay0..6, day 0 Sunday; non-zero: record
  int32_t notifySchedule[7][24] = {};  // NotifyDay0..6
  int32_t bright = 0, contrast = 0, hue = 0, saturationU = 0, saturationV = 0;
  int32_t brightOv = 0, contrastOv = 0, hueOv = 0, saturationOv = 0;
  // Display colours: DBrightOV.. with an overlay board, DBright.. without.
  int32_t displayBright = 0, displayContrast = 0, displayHue = 0, displaySaturation = 0;
  int32_t imageResolution = 0;      // Image_Resolution
  int32_t webResolution = 0;        // Web_Resolution
  int32_t audioChannel = -1;        // UseSound, -1 none
  int32_t reserved = 0;             // System Reserved
  int32_t checkCheat = 0;           // CheckCheat: camera-move detection
  int32_t mdCompare = 0;            // MD_Compare
  int32_t mdCount = 0;              // MD_Count, at most 50
  int32_t mdValue = 0;              // MD_Value
  int32_t mdPercent = 0;            // MD_Percent
  int32_t mdPercentSlider = 0;      // MD_Percent_SliderValue
  int32_t mdBaseWidth = 0;          // MD_Base
  int32_t mdBaseHeight = 0;
  tagRECT mdZones[kMaxMotionZones] = {};  // MD_POS1..
  int32_t motion[3] = {};           // System MOTION1 or MOTION2
  int32_t mdCheckInterval = 0;      // MD_CheckInterval
  int32_t motionEvent = 0;          // Motion_Event
  std::unique_ptr<tagEVENT_ACTION> motionActions;  // EVENT_MOTION%d
  int32_t lossEvent = 0;            // Loss_Event
  std::unique_ptr<tagEVENT_ACTION> lossActions;    // EVENT_LOSS%d
  std::unique_ptr<tagCAMERA_EXT> ext;              // CameraEx%d
  std::unique_ptr<tagEVENT_ACTION> moveActions;    // CAMERA_MOVE_EVENT_%d
  int32_t maskErase = 0;            // Mask_Erase
  int32_t maskCount = 0;            // Mask_Count: 0 when the mask base size is 0
  int32_t maskWidth = 0;            // Mask_Width
  int32_t maskHeight = 0;           // Mask_Height
  std::vector<tagRECT> masks;       // Mask_Rect_1.., maskCount of them
  int32_t usePriority = 0;          // USE_PRIORITY
  int32_t thresholdLow = 0;         // byTH_L
  int32_t thresholdHigh = 0;        // byTH_H
  int32_t thresholdMotion = 0;      // byselTH_Motion
};

struct tagPTZ_CONFIG {
  int32_t use = 0;        // PT_USE
  int32_t mode = 0;       // PT_MODE
  char name[50] = {};     // PT_NAME
  int32_t number = 0;     // PT_NO
  char parity = 0;        // first character of PT_PARITY
  int32_t port = 0;       // PT_PORT
  int32_t id = 0;         // PT_ID
  int32_t speed = 0;      // PT_SPEED
  int32_t dataBits = 0;   // PT_DATABIT
  int32_t stopBits = 0;   // PT_STOPBIT
};

struct tagSENSOR_CONFIG {
  int32_t use = 0;                  // SENSOR_USE
  int32_t type = 0;                 // SENSOR_TYPE
  int32_t checkInterval = 0;        // CheckInterval
  char position[100] = {};          // SENSOR_POS
  int32_t linkedCount = 0;          // cameras named by Sen_Camera
  int32_t linkedCameras[kMaxCameras] = {};  // flag per camera
  int32_t state = 0;                // 0 at every load
  int32_t lastState = -1;           // -1 at every load
  int32_t forceSave = 0;            // ForceSave
  int32_t sensorEvent = 0;          // Sensor_Event
  std::unique_ptr<tagEVENT_ACTION> actions;  // EVENT_SENSOR%d
};

}  // namespace dvr::config
