// Loading the Camera%d, CameraEx%d and Sensor%d sections, and the writes.
#include <sstream>

#include "common/config/tests/config_fixture.h"

using namespace dvr::config;

// The file sets only the channel count, so each value checked for camera 0 is a loader default
// rather than a zero from a cleared record.
TEST_F(ConfigTest, CameraDefaultsAndTheCamerasLoaded) {
  Load("[System]\nBD_CHANNEL=4\n");
  const tagCAMERA_CONFIG& c = *store.GetCameraRecord(0);
  EXPECT_EQ(c.compressRate, 60);
  EXPECT_EQ(c.bitRate, -1);
  EXPECT_EQ(c.postSave, 1);
  EXPECT_EQ(c.normalSaveFrame, 990);
  EXPECT_EQ(c.bright, 110);
  EXPECT_EQ(c.hue, 94);
  EXPECT_EQ(c.brightOv, 127);
  EXPECT_EQ(c.displayBright, 110);
  EXPECT_EQ(c.mdValue, 10);
  EXPECT_EQ(c.mdPercentSlider, 80);
  EXPECT_EQ(c.mdBaseWidth, 352);
  EXPECT_EQ(c.mdBaseHeight, 240);
  EXPECT_EQ(c.mdCheckInterval, 500);
  EXPECT_EQ(c.audioChannel, -1);
  EXPECT_EQ(c.thresholdLow, 4);
  EXPECT_EQ(c.thresholdHigh, 7);
  // A schedule without any ScheduleDay line is on for every hour of each day.
  for (const auto& day : c.schedule)
    for (int hour : day) EXPECT_NE(hour, 0);
  const tagPTZ_CONFIG& p = store.GetPtzRecords()[0];
  EXPECT_STREQ(p.name, "NO PANTILT");
  EXPECT_EQ(p.parity, 'n');
  EXPECT_EQ(p.speed, 9600);
  EXPECT_EQ(p.dataBits, 8);
  EXPECT_EQ(p.stopBits, 1);
  // Cameras beyond the channel count keep cleared records.
  EXPECT_EQ(store.GetCameraRecord(4)->compressRate, 0);
  EXPECT_EQ(store.GetCameraRecord(4)->motionActions, nullptr);
}

// Section and zone numbers in the file start at 1 and map to index 0, but day numbers are used
// unshifted: ScheduleDay1 fills schedule[1].
TEST_F(ConfigTest, CameraLimitsZonesAndSchedules) {
  Load("[System]\nBD_CHANNEL=4\n"
       "[Camera1]\nPreSave=30\nMD_Count=2\nMD_POS1=10,10,50,50\nScheduleDay1=0,0,1\n"
       "NotifyDay2=1\n"
       "[Camera2]\nMD_Count=80\nMD_POS50=1,2,3,4\n");
  const tagCAMERA_CONFIG& c = *store.GetCameraRecord(0);
  // PreSave=30 is above the limit and comes back as 10, not as the default.
  EXPECT_EQ(c.preSave, 10);
  EXPECT_EQ(c.mdCount, 2);
  EXPECT_EQ(c.mdZones[0], (tagRECT{10, 10, 50, 50}));
  EXPECT_EQ(c.mdZones[1], (tagRECT{10, 10, 50, 50}));  // repeats the zone before it
  EXPECT_EQ(c.schedule[1][0], 0);
  EXPECT_EQ(c.schedule[1][1], 0);
  // A short list overwrites only the hours it names. Hours 0 and 1 are set to 0, hour 2 is given
  // as 1, and hours 3 to 23 keep the default.
  for (int h = 2; h < 24; ++h) EXPECT_NE(c.schedule[1][h], 0);
  EXPECT_EQ(c.notifySchedule[2][0], 1);
  // The notify schedule defaults to off, unlike the recording schedule above, so the hours after
  // the single listed one stay 0.
  EXPECT_EQ(c.notifySchedule[2][1], 0);
  const tagCAMERA_CONFIG& c2 = *store.GetCameraRecord(1);
  // MD_Count=80 is cut to 50, and the zone with the highest number left, MD_POS50, still lands in
  // the last slot.
  EXPECT_EQ(c2.mdCount, 50);
  EXPECT_EQ(c2.mdZones[49], (tagRECT{1, 2, 3, 4}));
}

TEST_F(ConfigTest, NetworkFlagAudioChannelAndMotionTriple) {
  Load("[System]\nBD_CHANNEL=4\nRemoteNetUse=1\nSoundUse=1\nMOTION2=5,6,7\n"
       "[Camera1]\nStoreImageOnlyNetwork=1\nUseSound=5\n"
       "[Camera2]\nUseSound=3\nImage_Resolution=2\n");
  // With RemoteNetUse=1 a camera gets the flag unless its StoreImageOnlyNetwork is 1; with
  // RemoteNetUse=0, as in the second load, camera 2 loses it too.
  EXPECT_EQ(store.GetCameraRecord(0)->network, 0);
  EXPECT_EQ(store.GetCameraRecord(1)->network, 1);
  EXPECT_EQ(store.GetCameraRecord(0)->audioChannel, -1);  // 5 is not below 4 channels
  EXPECT_EQ(store.GetCameraRecord(1)->audioChannel, 3);
  // The triple stands in section System under the camera's number, so MOTION2 belongs to index 1.
  EXPECT_EQ(store.GetCameraRecord(1)->motion[2], 7);

  Load("[System]\nBD_CHANNEL=4\nRemoteNetUse=0\n[Camera2]\nUseSound=3\n");
  EXPECT_EQ(store.GetCameraRecord(1)->network, 0);
  EXPECT_EQ(store.GetCameraRecord(1)->audioChannel, -1);  // sound off
}

TEST_F(ConfigTest, PrivacyMasksAreCappedAndNeedABaseSize) {
  Load("[System]\nBD_CHANNEL=3\n"
       "[Camera1]\nMask_Count=2\nMask_Width=352\nMask_Height=240\nMask_Rect_1=1,2,3,4\nMask_Rect_2=bad\n"
       "[Camera2]\nMask_Count=1000000000\nMask_Width=352\nMask_Height=240\n"
       "[Camera3]\nMask_Count=3\nMask_Rect_1=1,2,3,4\n");
  const tagCAMERA_CONFIG& c = *store.GetCameraRecord(0);
  ASSERT_EQ(c.maskCount, 2);
  ASSERT_EQ(c.masks.size(), 2u);
  EXPECT_EQ(c.masks[0], (tagRECT{1, 2, 3, 4}));
  // An unreadable rectangle keeps its place as an all-zero one, so the count and the vector size
  // still agree.
  EXPECT_EQ(c.masks[1], tagRECT{});
  // The count is capped before the vector is sized; otherwise a file asking for a thousand million
  // masks would decide how much memory is taken.
  EXPECT_EQ(store.GetCameraRecord(1)->maskCount, kMaxMasks);
  EXPECT_EQ(store.GetCameraRecord(1)->masks.size(), size_t(kMaxMasks));
  EXPECT_EQ(store.GetCameraRecord(2)->maskCount, 0);  // no base size: no masks
  EXPECT_TRUE(store.GetCameraRecord(2)->masks.empty());
}

// GetCameraExt returns the camera's TYPE when it is a network camera, 0 when it is in use without
// a type, and -1 when it is unused, out of range or has no output record.
TEST_F(ConfigTest, NetworkCameraRecord) {
  Load("[System]\nBD_CHANNEL=4\nHybrid_Use=1\n"
       "[Camera1]\nUSE=1\nTYPE=1\n"
       "[Camera2]\nUSE=1\nTYPE=3\n[CameraEx2]\nKEY1=rtsp://cam/2\nKEY2=554\nKEY9=257\n"
       "[Camera3]\nUSE=1\n");
  tagCAMERA_EXT ext;
  EXPECT_EQ(store.GetCameraExt(0, &ext), 1);
  EXPECT_STREQ(ext.key1, "");  // an empty CameraEx section gives zeros
  EXPECT_EQ(store.GetCameraExt(1, &ext), 3);
  EXPECT_STREQ(ext.key1, "rtsp://cam/2");
  EXPECT_EQ(ext.key2, 554);
  EXPECT_EQ(ext.key9, 1);  // low byte
  EXPECT_EQ(store.GetCameraExt(2, &ext), 0);   // not a network camera
  EXPECT_EQ(store.GetCameraExt(3, &ext), -1);  // not in use
  EXPECT_EQ(store.GetCameraExt(32, &ext), -1);
  EXPECT_EQ(store.GetCameraExt(0, nullptr), -1);
  EXPECT_TRUE(store.HasHybridCameras());
  // Clearing the types changes the loaded records, so the answer turns false without another load.
  store.ClearCameraTypes();
  EXPECT_FALSE(store.HasHybridCameras());
}

TEST(ParseCameraList, Table) {
  struct Case {
    int channels;
    const char* text;
    int count;
    std::vector<int> linked;
  } cases[] = {
      {16, "2,7,40,3", 3, {2, 3, 7}},
      {16, "1,-1,4", 1, {1}},
      {4, "0,1,2,3,4", 4, {0, 1, 2, 3}},
      {16, "", 0, {}},
      {16, "5,5", 2, {5}},  // named twice, counted twice
      {255, "31,30", 2, {30, 31}},
  };
  for (const Case& c : cases) {
    // The flags start uninitialised, so ParseCameraList has to write all 32 of them, even for an
    // empty list.
    int32_t flags[32];
    EXPECT_EQ(CConfigStore::ParseCameraList(c.channels, c.text, flags), c.count) << c.text;
    std::vector<int> linked;
    for (int i = 0; i < 32; ++i)
      if (flags[i]) linked.push_back(i);
    EXPECT_EQ(linked, c.linked) << c.text;
  }
}

// SensorCount=4 does not limit the load: section Sensor32 still fills the last record, at index
// 31.
TEST_F(ConfigTest, SensorsLoadAllThirtyTwo) {
  Load("[System]\nBD_CHANNEL=16\nSensorCount=4\n"
       "[Sensor32]\nSENSOR_USE=1\nSENSOR_POS=Back door\nSen_Camera=2,7,40,3\nForceSave=1\n");
  const tagSENSOR_CONFIG& s = store.GetSensorRecords()[31];
  EXPECT_EQ(s.use, 1);
  EXPECT_STREQ(s.position, "Back door");
  EXPECT_EQ(s.linkedCount, 3);
  EXPECT_EQ(s.linkedCameras[7], 1);
  EXPECT_EQ(s.state, 0);
  EXPECT_EQ(s.lastState, -1);
  EXPECT_EQ(s.forceSave, 1);
}

TEST_F(ConfigTest, CameraColourWriteKeepsEveryOtherLine) {
  const std::string before =
      "; settings\r\n[System]\r\nBD_CHANNEL=4\r\n[Camera2]\r\nCAMERA_NAME=Gate\r\nBright=1\r\n"
      "Hue = 5\r\n[BACKUP]\r\nResume=17\r\n";
  Load(before);
  // Index 1 is section Camera2. The brightness keeps its low byte, 300 - 256 = 44, and the one
  // saturation value 99 goes to both the U and the V key.
  store.SaveCameraColor(1, 300, 120, 99, 64, 0);
  const std::string after = ReadConfig();
  // Existing keys are replaced where they stand, losing the spaces around the equals sign, and new
  // keys go to the end of their own section, before BACKUP. The comment line and the CRLF endings
  // survive.
  EXPECT_EQ(after,
            "; settings\r\n[System]\r\nBD_CHANNEL=4\r\n[Camera2]\r\nCAMERA_NAME=Gate\r\nBright=44\r\n"
            "Hue=64\r\nContrast=120\r\nSaturationU=99\r\nSaturationV=99\r\n[BACKUP]\r\nResume=17\r\n");
  store.Load();
  EXPECT_EQ(store.GetCameraRecord(1)->bright, 44);
  EXPECT_EQ(store.GetCameraRecord(1)->saturationV, 99);

  // A last argument of 1 writes the overlay set of colours, so the normal brightness of this
  // camera stays at its default.
  store.SaveCameraColor(0, 1, 2, 3, 4, 1);
  store.Load();
  EXPECT_EQ(store.GetCameraRecord(0)->saturationOv, 3);
  EXPECT_EQ(store.GetCameraRecord(0)->bright, 110);
}

TEST_F(ConfigTest, DateWarningStartAndPanTiltTypeWrites) {
  std::tm day{};
  // A std::tm counts years from 1900 and months from 0, so 124, 2 and 7 are written as 2024, 3, 7.
  day.tm_year = 124;
  day.tm_mon = 2;
  day.tm_mday = 7;
  Load("[System]\nDATEWARNING_USE=0\n");
  // With the date warning switched off the call leaves the file without a start date.
  store.SaveDateWarningStart(day);
  EXPECT_EQ(ReadConfig().find("DATEWARNING_STARTDATE"), std::string::npos);
  Load("[System]\nDATEWARNING_USE=1\n");
  store.SaveDateWarningStart(day);
  EXPECT_NE(ReadConfig().find("DATEWARNING_STARTDATE=2024, 3, 7"), std::string::npos);
  EXPECT_EQ(store.SaveWebPtType(2, 5), 1);
  // Index 32 is past the last camera and is refused with 0.
  EXPECT_EQ(store.SaveWebPtType(32, 5), 0);
  EXPECT_NE(ReadConfig().find("[Camera3]\nWeb_PT_TYPE=5"), std::string::npos);
}
