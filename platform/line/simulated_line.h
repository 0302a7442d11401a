#pragma once
// The simulated telephone line of DESIGN.md: numbers answer, are busy or
// ring unanswered as line/simline.ini says; every call is logged to
// line/calls.log and what it plays is written to a WAV file.

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

#include "platform/line/line_system.h"

namespace line {

class CSimulatedLine : public ILineSystem {
 public:
  // `folder` holds simline.ini and gets the log and the WAV files.
  explicit CSimulatedLine(std::filesystem::path folder);
  ~CSimulatedLine() override;

  int32_t Initialize() override;
  int DeviceCount() const override { return devices_; }
  int32_t GetCaps(int device, LineCaps& caps) override;
  int32_t Open(int device) override;
  int32_t MakeCall(const std::string& number) override;
  std::optional<LineMessage> WaitMessage(std::chrono::milliseconds timeout) override;
  bool SupportsSound(const SoundFormat& format) const override;
  std::unique_ptr<ILineSound> OpenSound(const SoundFormat& format) override;
  int32_t Drop() override;
  int32_t Close() override;
  void Shutdown() override;

 private:
  class Sound;
  void Post(LineMessage message);
  void Log(const std::string& text);
  void WriteRecording();
  void EndRinging();

  const std::filesystem::path folder_;
  int devices_ = 1;
  int answerMs_ = 500;
  std::map<std::string, std::string> numbers_;
  std::string defaultAnswer_ = "answer";

  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<LineMessage> messages_;
  bool open_ = false;
  bool inCall_ = false;
  bool answered_ = false;
  bool ringing_ = false;
  std::thread ringer_;
  std::string number_;
  SoundFormat format_;
  std::vector<uint8_t> played_;
};

}  // namespace line
