// Loading the event-action sections and refilling them on a reload.
#include "common/config/tests/config_fixture.h"

using namespace dvr::config;

// Each part of an action is a separate object that exists only while its switch is on, so the
// pointers must be tested before use.
TEST_F(ConfigTest, ActionPartsFollowTheirSwitches) {
  Load("[System]\nBD_CHANNEL=4\nUseEmail=1\n"
       "[Camera1]\nMotion_Event=1\n"
       "[EVENT_MOTION1]\nUseSchedule=1\nAction=24\nUsePCSpeaker=1\nDwellTime=3000\nPopupPos=100, 200\n"
       "RelayValue=5\nUseEmail=1\nSubject=Motion\nBody=Camera 1\nSendInterval=1000\n"
       "UsePhone=1\nPhone1=5551234\nWaveFile=C:\\alarm.wav\nPlayTime=4\n"
       "UsePreset=1\nPreset1=2,7\nPreset2=3\n");
  const tagEVENT_ACTION* a = store.GetActionRecord(EK_MOTION, 0);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->useSchedule, 1);
  ASSERT_TRUE(a->alarm);
  EXPECT_EQ(a->alarm->action, 24);
  // UsePCSpeaker=1 alone is not enough: Action is 24, which is 16 + 8, so its low bits are clear.
  EXPECT_EQ(a->alarm->usePcSpeaker, 0);  // bit 1 not set
  EXPECT_EQ(a->alarm->dwellTime, 3000);
  EXPECT_EQ(a->alarm->popupX, 100);
  EXPECT_EQ(a->alarm->popupY, 200);
  ASSERT_TRUE(a->relay);
  EXPECT_EQ(a->relay->relayMask, 5);
  // The section has no delay key, so this is the default of a newly created relay part; the dial
  // interval below is checked the same way.
  EXPECT_EQ(a->relay->relayDelay, 5000);
  ASSERT_TRUE(a->mail);
  EXPECT_STREQ(a->mail->subject, "Motion");
  EXPECT_EQ(a->mail->sendInterval, 1000);
  ASSERT_TRUE(a->phone);
  EXPECT_STREQ(a->phone->phone[0], "5551234");
  EXPECT_STREQ(a->phone->waveFile, "C:\\alarm.wav");
  EXPECT_EQ(a->phone->dialInterval, 60000);
  ASSERT_TRUE(a->preset);
  // Each Preset line holds a camera and a preset. A line with one number leaves the preset at -1,
  // and a missing line leaves the camera at -1 too.
  EXPECT_EQ(a->preset->camera[0], 2);
  EXPECT_EQ(a->preset->preset[0], 7);
  EXPECT_EQ(a->preset->camera[1], 3);
  EXPECT_EQ(a->preset->preset[1], -1);
  EXPECT_EQ(a->preset->camera[2], -1);
  // A disabled event of the same camera has its record, without parts.
  const tagEVENT_ACTION* loss = store.GetActionRecord(EK_LOSS, 0);
  ASSERT_NE(loss, nullptr);
  EXPECT_FALSE(loss->alarm || loss->relay || loss->mail || loss->phone || loss->preset);
}

TEST_F(ConfigTest, ReloadRefillsInPlaceAndSwitchingOffFreesTheParts) {
  const std::string on =
      "[System]\nBD_CHANNEL=4\nUseEmail=1\nStartup_Event=1\n[Camera2]\nMotion_Event=1\n"
      "[EVENT_MOTION2]\nAction=1\nUseEmail=1\nUsePhone=1\n[EVENT_STARTUP]\nRelayValue=1\n";
  Load(on);
  tagCAMERA_CONFIG* camera = store.GetCameraRecord(1);
  tagEVENT_ACTION* motion = store.GetActionRecord(EK_MOTION, 1);
  tagACTION_MAIL* mail = motion->mail.get();
  // The ticks are run-time values that the file does not hold, so a reload that rebuilt the parts
  // would lose them.
  mail->lastSendTick = 1234;
  motion->phone->lastDialTick = 99;

  store.Load();  // a reload keeps every record and the ticks
  // Callers may hold these pointers across a reload, so the addresses have to stay the same and
  // not only the contents.
  EXPECT_EQ(store.GetCameraRecord(1), camera);
  EXPECT_EQ(store.GetActionRecord(EK_MOTION, 1), motion);
  EXPECT_EQ(motion->mail.get(), mail);
  EXPECT_EQ(motion->mail->lastSendTick, 1234u);
  EXPECT_EQ(motion->phone->lastDialTick, 99u);
  EXPECT_TRUE(store.GetActionRecord(EK_STARTUP, 0)->relay);

  // The action section still asks for alarm, mail and phone, but Motion_Event=0 outranks it and
  // the parts are freed.
  Load("[System]\nBD_CHANNEL=4\nUseEmail=1\n[Camera2]\nMotion_Event=0\n"
       "[EVENT_MOTION2]\nAction=1\nUseEmail=1\nUsePhone=1\n");
  EXPECT_EQ(store.GetActionRecord(EK_MOTION, 1), motion);
  // The raw `mail` pointer dangles from here on; the record itself survives, so the checks go
  // through `motion`.
  EXPECT_FALSE(motion->alarm || motion->mail || motion->phone);
  EXPECT_FALSE(store.GetActionRecord(EK_STARTUP, 0)->relay);

  Load(on);
  ASSERT_TRUE(motion->mail);
  EXPECT_EQ(motion->mail->lastSendTick, 0u);  // created anew, cleared
  EXPECT_EQ(motion->phone->lastDialTick, 0u);
}

// While mail is off in section System, the loader neither frees nor refills a mail part. The
// second load also clears the event's own switch and changes the subject, yet the part stays with
// its old text.
TEST_F(ConfigTest, MailPartKeptWhileSystemMailIsOff) {
  Load("[System]\nUseEmail=1\nDATEWARNING_Event=1\n[EVENT_DISK]\nUseEmail=1\nSubject=Disk\n");
  ASSERT_TRUE(store.GetActionRecord(EK_DISK, 0)->mail);
  Load("[System]\nUseEmail=0\nDATEWARNING_Event=1\n[EVENT_DISK]\nUseEmail=0\nSubject=Other\n");
  ASSERT_TRUE(store.GetActionRecord(EK_DISK, 0)->mail);
  EXPECT_STREQ(store.GetActionRecord(EK_DISK, 0)->mail->subject, "Disk");
}

TEST_F(ConfigTest, DiskWarningAndCameraMoveSections) {
  Load("[System]\nBD_CHANNEL=2\nDiskWarningEvent=1\n[EVENT_DISK_WARNING]\nAction=2\n"
       "[Camera2]\nCheckCheat=1\n[CAMERA_MOVE_EVENT_2]\nAction=4\n");
  EXPECT_EQ(store.GetActionRecord(EK_DISK_WARNING, 0)->alarm->action, 2);
  EXPECT_EQ(store.GetActionRecord(EK_CAMERA_MOVE, 1)->alarm->action, 4);
  // With two channels the valid indexes are 0 and 1, and a camera beyond them gives null rather
  // than an empty record.
  EXPECT_EQ(store.GetActionRecord(EK_CAMERA_MOVE, 2), nullptr);
}

TEST_F(ConfigTest, SpareActionIsACopy) {
  Load("[System]\n");
  tagEVENT_ACTION source;
  source.useSchedule = 1;
  source.relay = std::make_unique<tagACTION_RELAY>(tagACTION_RELAY{3, 100});
  store.SetSpareAction(source);
  tagEVENT_ACTION* spare = store.GetActionRecord(EK_POS, 0);
  EXPECT_EQ(spare->useSchedule, 1);
  ASSERT_TRUE(spare->relay);
  // Each record owns its parts, so the copy needs a relay of its own; sharing the source's would
  // free it twice.
  EXPECT_NE(spare->relay.get(), source.relay.get());
  EXPECT_EQ(spare->relay->relayMask, 3);
  // A part the source lacks is absent in the copy as well.
  EXPECT_FALSE(spare->alarm);
}
