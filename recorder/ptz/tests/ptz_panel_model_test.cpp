// The PTZ panels' logic against a recording fake of the core's PTZ
// operations: camera stepping, the layout a protocol gives, speed levels,
// held buttons, the preset pad's number, the dome panel's speeds and its
// set-up and working modes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recorder/ptz/dome_setup_model.h"
#include "recorder/ptz/ptz_panel_model.h"

namespace recorder {
namespace {

// Each operation that would drive a camera appends its name and arguments to calls, so a test can
// compare the values sent and their order in one go. Plain queries such as UsesPreset or
// SpeedLevels, and SetSpeed too, leave no entry; recording them would upset the exact lists
// compared below. The public fields set the answers and may be changed between two calls on the
// panel.
struct FakePtz final : IPtzOperations {
  std::vector<std::string> calls;
  std::vector<bool> ptzCameras = std::vector<bool>(8, true);
  int openResult = 1;
  int levels = 8, defaultSpeed = 4, presets = 1, tours = 0, opt1 = 1, opt2 = 0;

  // The fixed answer 1 lets an operation record itself and return in one expression. SelectCamera
  // drops it and returns openResult instead.
  int Note(std::string call) {
    calls.push_back(std::move(call));
    return 1;
  }
  static std::string N(int v) { return std::to_string(v); }
  int Move(int code, int start, int speed, int camera) override {
    return Note("Move " + N(code) + " " + N(start) + " " + N(speed) + " " + N(camera));
  }
  // A bool becomes 1 or 0 through N, so "AutoScan 1 1" reads as switched on for camera index 1.
  int AutoScan(bool on, int camera) override { return Note("AutoScan " + N(on) + " " + N(camera)); }
  int Tour(bool on, int camera) override { return Note("Tour " + N(on) + " " + N(camera)); }
  int Aux(int n, bool on, int camera) override {
    return Note("Aux " + N(n) + " " + N(on) + " " + N(camera));
  }
  int GotoPreset(int n, int camera) override { return Note("Goto " + N(n) + " " + N(camera)); }
  int SetPreset(int n, int camera) override { return Note("Save " + N(n) + " " + N(camera)); }
  int SetSpeed(int) override { return 1; }
  // The attempt is recorded as "Open" even when openResult tells the panel that it failed.
  int SelectCamera(int camera) override {
    Note("Open " + N(camera));
    return openResult;
  }
  int Release() override { return Note("Release"); }
  // The index is not checked: a test has to stay within the eight entries of ptzCameras, 0 to 7.
  bool IsAvailable(int camera) override { return ptzCameras[static_cast<size_t>(camera)]; }
  std::string ProtocolName() override { return "PELCO-D"; }
  int UsesPreset() override { return presets; }
  int UsesTour() override { return tours; }
  // Index 0 answers opt1 and other indexes opt2. With the defaults 1 and 0 the layout test sees
  // aux4 present and aux5 absent.
  int OptCommand(int index) override { return index == 0 ? opt1 : opt2; }
  int SpeedLevels() override { return levels; }
  int DefaultSpeed() override { return defaultSpeed; }
  int SpeedControl(int a, int b) override { return Note("Speed " + N(a) + " " + N(b)); }
  int ScanMode(int mode) override { return Note("ScanMode " + N(mode)); }
  int ExtraFunction(int f, int v) override { return Note("Extra " + N(f) + " " + N(v)); }
  int ScanSetLeftRight(int mode, int left, int right, int speed) override {
    return Note("ScanSet " + N(mode) + " " + N(left) + " " + N(right) + " " + N(speed));
  }
  // The limits are fixed at 30 and 250 so that they can be recognised again in "ScanSet 0 30 250
  // 3", when set-up writes back what it read.
  int ScanGetLeftRight(int* left, int* right) override {
    *left = 30;
    *right = 250;
    return Note("ScanGet");
  }
  // Writes one character a stop, so both the length and the positions are compared: twenty stops
  // with the first and last set give "10000000000000000001".
  int TourDataWrite(const int* stops, int count) override {
    std::string flags;
    for (int i = 0; i < count; ++i) flags += stops[i] != 0 ? '1' : '0';
    return Note("TourWrite " + flags);
  }
  int ExtraDome(int kind) override { return Note("Dome " + N(kind)); }
  std::vector<int> storedPresets, storedStops;  // the preset numbers flagged
  // Only sets flags and clears none, so the caller's arrays must hold zeros beforehand. Numbers at
  // or above count are skipped and write nothing past the end.
  int GetPresetInfo(int* presets, int* stops, int count) override {
    for (int p : storedPresets) if (p < count) presets[p] = 1;
    for (int p : storedStops) if (p < count) stops[p] = 1;
    return Note("PresetInfo " + N(count));
  }
  int outputs = 0, inputs = 0;
  int OutputCount(int) override { return outputs; }
  int InputCount(int) override { return inputs; }
  int SendOutputs(int mask, int camera) override {
    return Note("Out " + N(mask) + " " + N(camera));
  }
};

using Calls = std::vector<std::string>;

TEST(PtzPanelModel, CameraButtonsWrapAroundTheCameraCount) {
  FakePtz ops;
  CPtzPanelModel panel(ops, 8);
  struct Case {
    int from, control, to;
  };
  for (const Case& c : {Case{0, kPtzCamPrev, 7}, Case{7, kPtzCamNext, 0}, Case{3, kPtzCamNext, 4},
                        Case{3, kPtzCamPrev, 2}}) {
    // Opening the starting camera afresh makes each case independent of where the one before it
    // ended.
    panel.SelectCamera(c.from, true);
    panel.Click(c.control);
    EXPECT_EQ(panel.camera(), c.to) << c.from << " " << c.control;
    EXPECT_EQ(panel.openCamera(), c.to);
  }
}

TEST(PtzPanelModel, LayoutFollowsTheOpenedProtocol) {
  FakePtz ops;
  ops.ptzCameras[2] = false;
  CPtzPanelModel panel(ops, 8);
  const auto& swivel = panel.SelectCamera(0, true);
  EXPECT_TRUE(swivel.enabled);
  EXPECT_EQ(swivel.protocol, "PELCO-D");
  EXPECT_TRUE(swivel.preset);
  EXPECT_FALSE(swivel.tour);
  EXPECT_TRUE(swivel.aux4);
  EXPECT_FALSE(swivel.aux5);
  EXPECT_TRUE(swivel.speed);
  EXPECT_FALSE(swivel.dome);
  EXPECT_EQ(panel.speedLevel(), 4);
  EXPECT_EQ(panel.speedMax(), 8);

  // Camera 2 was marked as having no PTZ before the panel was built, so selecting it must give the
  // message and a disabled layout.
  EXPECT_EQ(panel.SelectCamera(2, true).message, CPtzPanelModel::kTextNoPtz);
  EXPECT_FALSE(panel.layout().enabled);
  // A negative open result is a failure: the text changes and openCamera falls back to -1, so no
  // camera counts as open.
  ops.openResult = -2;
  EXPECT_EQ(panel.SelectCamera(3, true).message, CPtzPanelModel::kTextPortFailed);
  EXPECT_EQ(panel.openCamera(), -1);
  // The open result decides the dome layout: 2 gives it, while 1 above and 3 in the network camera
  // test do not.
  ops.openResult = 2;
  EXPECT_TRUE(panel.SelectCamera(4, true).dome);
  // Only the number shown changes without open.
  ops.calls.clear();
  panel.SelectCamera(5, false);
  EXPECT_EQ(panel.camera(), 5);
  EXPECT_TRUE(ops.calls.empty());
}

TEST(PtzPanelModel, SpeedLevelStaysWithinOneAndTheMaximum) {
  FakePtz ops;
  // With three levels and a default of 3 the panel starts at its maximum, so the first step up has
  // to be refused.
  ops.levels = 3;
  ops.defaultSpeed = 3;
  CPtzPanelModel panel(ops, 4);
  panel.SelectCamera(1, true);
  panel.Click(kPtzSpeedUp);
  EXPECT_EQ(panel.speedLevel(), 3);
  // Two of the five steps bring 3 down to 1 and the rest are ignored. The next step up gives 2 at
  // once, which shows that refused steps are not saved up.
  for (int i = 0; i < 5; ++i) panel.Click(kPtzSpeedDown);
  EXPECT_EQ(panel.speedLevel(), 1);
  panel.Click(kPtzSpeedUp);
  EXPECT_EQ(panel.speedLevel(), 2);
}

TEST(PtzPanelModel, HeldButtonsMoveAndTogglesSwitch) {
  FakePtz ops;
  CPtzPanelModel panel(ops, 4);
  panel.SelectCamera(1, true);
  ops.calls.clear();
  // Press sends the movement with start 1 and Release repeats the same code with 0. In "Move 0 1 4
  // 1" the 4 is the fake's default speed and the last 1 the camera index.
  panel.Press(kPtzNorth);
  panel.Release(kPtzNorth);
  // The direction's offset from kPtzNorth is the code sent, here 5, so the control numbers must
  // stay consecutive.
  panel.Press(kPtzNorth + 5);  // SW
  panel.Release(kPtzNorth + 5);
  panel.Press(kPtzZoomIn);
  panel.Press(kPtzFocusMinus);
  panel.Click(kPtzAuto);
  panel.Click(kPtzAuto);
  panel.Click(kPtzAux4);
  panel.Click(kPtzTour);
  panel.Click(kPtzOut2);
  EXPECT_EQ(ops.calls, (Calls{"Move 0 1 4 1", "Move 0 0 4 1", "Move 5 1 4 1", "Move 5 0 4 1",
                              "Move 11 1 4 1", "Move 10 1 4 1", "AutoScan 1 1", "AutoScan 0 1",
                              "Aux 4 1 1", "Tour 1 1"}));
  // The click on the second output sets bit 1 of the mask, value 2, although no "Out" entry was
  // sent for this camera, which reports no outputs.
  EXPECT_EQ(panel.outputMask(), 2);
  // A camera without PTZ: the buttons do nothing.
  ops.ptzCameras[2] = false;
  panel.SelectCamera(2, true);
  // Cleared after the selection, so that only what Press sends could fill the list.
  ops.calls.clear();
  panel.Press(kPtzNorth);
  EXPECT_TRUE(ops.calls.empty());
}

TEST(PtzPanelModel, NetworkCameraOutputsAndTheIoStatesItReports) {
  FakePtz ops;
  ops.openResult = 3;  // its own PTZ
  ops.outputs = 2;
  ops.inputs = 5;      // two indicators at most
  CPtzPanelModel panel(ops, 4);
  const auto& layout = panel.SelectCamera(2, true);
  EXPECT_EQ(layout.outputs, 2);
  EXPECT_EQ(layout.inputs, 2);
  EXPECT_FALSE(layout.dome);
  ops.calls.clear();
  // Each click flips one bit and sends the whole mask: first 1, then 1 + 2 = 3, then 3 without bit
  // 0 = 2.
  panel.Click(kPtzOut1);
  panel.Click(kPtzOut2);
  panel.Click(kPtzOut1);
  EXPECT_EQ(ops.calls, (Calls{"Out 1 2", "Out 3 2", "Out 2 2"}));

  struct Case {
    int kind, bits, outputs, inputs;
  };
  // The order matters, since each case starts from the masks the one before left. Kind 1 replaces
  // the outputs, cut to the two that exist (0xFE becomes 2), and keeps the inputs; kind 2 sets the
  // inputs to 3 and keeps the outputs; kind 0 with 0x101 takes the inputs from 3 to 1.
  const Case cases[] = {{1, 1, 1, 0}, {1, 0xFE, 2, 0}, {2, 3, 2, 3}, {0, 0x101, 2, 1}, {1, 0, 0, 1}};
  for (const Case& c : cases) {
    panel.ShowIoState(c.kind, c.bits);
    EXPECT_EQ(panel.outputMask(), c.outputs) << c.kind << " " << c.bits;
    EXPECT_EQ(panel.inputMask(), c.inputs) << c.kind << " " << c.bits;
  }
  // Another camera starts with nothing set.
  panel.ShowIoState(2, 3);
  panel.SelectCamera(3, true);
  EXPECT_EQ(panel.inputMask(), 0);
}

TEST(PtzPanelModel, PresetForAnotherCameraSwitchesToItFirst) {
  FakePtz ops;
  CPtzPanelModel panel(ops, 8);
  panel.SelectCamera(4, true);  // camera 5 shown
  ops.calls.clear();
  panel.GoToPreset(2, 1);       // 0x7F9: camera 2, preset 3
  EXPECT_EQ(ops.calls, (Calls{"Open 1", "Goto 2 1"}));
  EXPECT_EQ(panel.camera(), 1);
  ops.calls.clear();
  // The last argument is the answer to the question whether to save; a refusal returns 0 before
  // anything reaches the camera.
  EXPECT_EQ(panel.SavePreset(2, 1, false), 0);  // No
  EXPECT_TRUE(ops.calls.empty());
  // Camera 1 is already open from the step before, so the save is sent without another "Open".
  panel.SavePreset(2, 1, true);
  EXPECT_EQ(ops.calls, (Calls{"Save 2 1"}));
  ops.calls.clear();
  panel.Close();
  panel.GoToPreset(0, 1);  // the closed port is opened again
  EXPECT_EQ(ops.calls, (Calls{"Release", "Open 1", "Goto 0 1"}));
}

TEST(PresetNumber, DigitsAppendUntilAHundred) {
  struct Case {
    std::vector<int> digits;
    int value;
  };
  // A digit is appended while the value is below 100 and starts a new number from 100 on: 99 could
  // still grow, but 123 followed by 4 gives 4, and 100 followed by 5 gives 5. Leading zeros add
  // nothing, so 0, 0, 7 is 7.
  const Case cases[] = {
      {{1, 2, 3}, 123}, {{1, 2, 3, 4}, 4}, {{9, 9}, 99}, {{0, 0, 7}, 7}, {{1, 0, 0, 5}, 5}, {{}, 0},
  };
  for (const Case& c : cases) {
    PresetNumber number;
    for (int d : c.digits) number.Digit(d);
    EXPECT_EQ(number.value(), c.value) << c.digits.size();
  }
}

TEST(DomeSpeeds, HeldButtonsStepWithinOneToSixteenAndSendOnRelease) {
  FakePtz ops;
  DomeSpeeds speeds;
  speeds.Hold(DomeSpeeds::kPanTiltDown);
  // Thirty ticks are more than the whole range, so the speed ends at 1 wherever it started.
  for (int i = 0; i < 30; ++i) speeds.Tick();
  EXPECT_EQ(speeds.panTilt(), 1);
  speeds.Release(ops);
  speeds.Hold(DomeSpeeds::kPanTiltUp);
  for (int i = 0; i < 10; ++i) speeds.Tick();  // one second of ticks
  EXPECT_EQ(speeds.panTilt(), 11);
  // Ten more steps from 11 would make 21; the limit holds it at 16.
  for (int i = 0; i < 10; ++i) speeds.Tick();
  EXPECT_EQ(speeds.panTilt(), 16);
  speeds.Release(ops);
  speeds.Release(ops);  // a second release sends nothing
  EXPECT_EQ(speeds.lens(), 16);
  // The speeds are shown from 1 but sent from 0: pan and tilt 1 goes out as 0 and 16 as 15, with
  // the unchanged lens speed 16 as 15 beside it.
  EXPECT_EQ(ops.calls, (Calls{"Speed 0 15", "Speed 15 15"}));
}

// The dome panel over the fake, with the answers to its questions given.
struct DomeFixture {
  // ops and panel must stay declared before dome, because members are built in that order and dome
  // is given both of them.
  FakePtz ops;
  CPtzPanelModel panel{ops, 4};
  bool answer = true;
  // The questions, notices and waits go into the same list as the camera operations, so a test
  // also checks when they come. The callbacks hold this, so a fixture must not be copied or moved.
  CDomeSetupModel dome{ops, panel,
                       {.ask = [this](int text) {
                          ops.Note("Ask " + FakePtz::N(text));
                          return answer;
                        },
                        .inform = [this](int text) { ops.Note("Inform " + FakePtz::N(text)); },
                        .wait = [this](int ms) { ops.Note("Wait " + FakePtz::N(ms)); }}};
  DomeFixture() {
    // The answers are set before the selection and Load, which read them. The list is emptied
    // last, so each test sees its own calls only.
    ops.openResult = 2;
    ops.storedPresets = {0, 4};
    ops.storedStops = {4};
    panel.SelectCamera(1, true);
    dome.Load();
    ops.calls.clear();
  }
};

TEST(DomeSetupModel, ButtonsShowTheStoredPresetsAndOpenOnlyInAWorkingMode) {
  DomeFixture f;
  using M = CDomeSetupModel;
  EXPECT_TRUE(f.dome.PresetMarked(0));
  EXPECT_FALSE(f.dome.PresetMarked(1));
  EXPECT_FALSE(f.dome.PresetEnabled(0));
  f.dome.PressPreset(0);  // disabled: nothing
  f.dome.ToggleWork(M::kPresetMode);
  EXPECT_TRUE(f.dome.PresetEnabled(4));
  EXPECT_FALSE(f.dome.PresetEnabled(1));  // not stored
  f.dome.PressPreset(4);                  // goes there and leaves the mode
  EXPECT_EQ(f.dome.work(), M::kNoWork);
  // Outside set-up, auto-scan and tour are the control panel's toggles.
  f.dome.ToggleWork(M::kAutoScan);
  EXPECT_TRUE(f.panel.autoScan());
  // Starting the tour ends the running auto-scan first, hence "AutoScan 0 1" ahead of "Tour 1 1"
  // in the list.
  f.dome.ToggleWork(M::kTourMode);
  EXPECT_FALSE(f.panel.autoScan());
  EXPECT_TRUE(f.panel.tour());
  f.dome.ToggleWork(M::kTourMode);
  EXPECT_FALSE(f.panel.tour());
  EXPECT_EQ(f.ops.calls, (Calls{"Goto 4 1", "AutoScan 1 1", "AutoScan 0 1", "Tour 1 1",
                                "Tour 0 1"}));
  // The camera's menu shuts the working modes out until it is left.
  f.ops.calls.clear();
  f.dome.ToggleSetup(M::kCameraMenu);
  EXPECT_FALSE(f.dome.WorkEnabled());
  f.dome.ToggleWork(M::kAutoScan);
  f.dome.ToggleSetup(M::kCameraMenu);
  EXPECT_TRUE(f.dome.WorkEnabled());
  // One entry for three presses: neither the auto-scan refused inside the menu nor leaving the
  // menu sends anything.
  EXPECT_EQ(f.ops.calls, (Calls{"Extra 6 0"}));
}

TEST(DomeSetupModel, LeavingPtzSetupKeepsWhatWasProgrammedOnlyOnYes) {
  using M = CDomeSetupModel;
  struct Case {
    const char* name;
    M::WorkMode mode;
    std::vector<int> presses;
    bool answer;
    Calls calls;
  };
  // Presets 0 and 4 and stop 4 are stored at the start, and a press flips what is there. Pressing
  // 2 therefore stores it ("Extra 1 2") and pressing 4 clears it ("Extra 0 4"); in the tour, 0 and
  // 19 are added and 4 is taken out. A refused auto-scan still sends "ScanMode 0" to end the mode,
  // but no limits.
  const Case cases[] = {
      {"auto-scan kept", M::kAutoScan, {}, true,
       {"ScanMode 1", "Inform 59", "Ask 56", "ScanGet", "ScanMode 0", "ScanSet 0 30 250 3",
        "Dome 1", "Wait 100", "Dome 3"}},
      {"auto-scan dropped", M::kAutoScan, {}, false,
       {"ScanMode 1", "Inform 59", "Ask 56", "ScanMode 0"}},
      {"presets: 2 stored, 4 cleared", M::kPresetMode, {2, 4}, true,
       {"Extra 1 2", "Wait 100", "Extra 2 0", "Extra 0 4", "Wait 100", "Extra 2 0", "Ask 57",
        "Dome 2", "Wait 100", "Dome 3"}},
      {"tour: stops 1 and 5 (not 4)", M::kTourMode, {0, 4, 19}, true,
       {"Inform 61", "Ask 58", "TourWrite 10000000000000000001", "Dome 0", "Wait 100",
        "Dome 3"}},
      {"tour dropped", M::kTourMode, {0}, false, {"Inform 61", "Ask 58"}},
  };
  for (const Case& c : cases) {
    // A new fixture for each case brings back the stored presets that the case before may have
    // changed.
    DomeFixture f;
    f.answer = c.answer;
    f.dome.ToggleSetup(M::kPtzSetup);
    f.dome.ToggleWork(c.mode);
    for (int n : c.presses) f.dome.PressPreset(n);
    // The second press on the same button leaves set-up, and that is when the question is asked
    // and the result written or dropped.
    f.dome.ToggleSetup(M::kPtzSetup);
    EXPECT_EQ(f.ops.calls, c.calls) << c.name;
    EXPECT_EQ(f.dome.setup(), M::kNoSetup) << c.name;
    EXPECT_EQ(f.dome.work(), M::kNoWork) << c.name;
    // Kept presets show from then on; dropped ones as before.
    const bool kept = c.mode == M::kPresetMode && c.answer;
    // Only the preset case answered with yes swaps the marks, 2 on and 4 off. The others must
    // still show what Load read.
    EXPECT_EQ(f.dome.PresetMarked(2), kept) << c.name;
    EXPECT_EQ(f.dome.PresetMarked(4), !kept) << c.name;
  }
}

}  // namespace
}  // namespace recorder
