#pragma once
// Telephone lines (see DESIGN.md): the devices, one call at a time, its
// events and the line's sound output.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace line {

// No telephony back-end (the result of every operation without one).
inline constexpr int32_t LINEERR_OPERATIONUNAVAIL = static_cast<int32_t>(0x80000049);
inline constexpr int32_t LINEERR_CALLUNAVAIL = static_cast<int32_t>(0x80000007);

struct LineCaps {
  bool voiceBearer = false;       // carries speech
  bool interactiveVoice = false;  // media mode: a person listens
  bool canMakeCall = false;
  std::string name;
};

enum class CallEvent { Connected, Busy, Idle, Disconnected, LineClosed };
enum class DisconnectMode { Normal, NoAnswer, Busy, Rejected, Unknown };

struct LineMessage {
  CallEvent event = CallEvent::Idle;
  DisconnectMode mode = DisconnectMode::Normal;  // with Disconnected
};

struct SoundFormat {
  int channels = 1;
  int samplesPerSecond = 8000;
  int bitsPerSample = 8;
};

// The line's sound output.
class ILineSound {
 public:
  virtual ~ILineSound() = default;
  // Plays the PCM frames; returns when they have been played. False when
  // the output failed.
  virtual bool Play(const std::vector<uint8_t>& frames) = 0;
};

class ILineSystem {
 public:
  virtual ~ILineSystem() = default;
  // 0, or a LINEERR_ code. The others need it first.
  virtual int32_t Initialize() = 0;
  virtual int DeviceCount() const = 0;
  virtual int32_t GetCaps(int device, LineCaps& caps) = 0;
  virtual int32_t Open(int device) = 0;
  virtual int32_t MakeCall(const std::string& number) = 0;
  // The next event of the call, or nothing within the time.
  virtual std::optional<LineMessage> WaitMessage(std::chrono::milliseconds timeout) = 0;
  // Whether the line's output plays the format, and the output itself.
  virtual bool SupportsSound(const SoundFormat& format) const = 0;
  virtual std::unique_ptr<ILineSound> OpenSound(const SoundFormat& format) = 0;
  virtual int32_t Drop() = 0;
  virtual int32_t Close() = 0;
  virtual void Shutdown() = 0;
};

// The back-end of the system folder (see DESIGN.md).
std::unique_ptr<ILineSystem> OpenLineSystem();

}  // namespace line
