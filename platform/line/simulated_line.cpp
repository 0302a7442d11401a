/*
 * Simulates a telephone line from a settings file: dialled numbers are answered, busy or left
 * ringing as the file says. The order of calls is Open, MakeCall, Drop, Close. MakeCall starts a
 * thread that answers after a delay; events pass through a queue to WaitMessage, and played sound
 * is collected until Drop writes it to a WAV file. The call state is guarded by lock_, and the one
 * condition variable wake_ serves the ringing thread, the event reader and the sound output.
 */
#include "platform/line/simulated_line.h"

#include <cstdlib>
#include <ctime>
#include <fstream>

#include "platform/win/ini_file.h"
#include "platform/win/text_case.h"

namespace line {

namespace {

// Shared by all line objects of the process, so their recordings get different numbers.
int g_callNumber = 0;

// Writes the lowest byte first, as WAV needs: 0x1234 in 2 bytes becomes 34 12.
void PutLe(std::ofstream& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Written under another name and renamed, so that the file appears whole.
void WriteWav(const std::filesystem::path& file, const SoundFormat& f,
              const std::vector<uint8_t>& frames) {
  std::filesystem::path part = file;
  part += ".part";
  std::ofstream out(part, std::ios::binary | std::ios::trunc);
  const uint32_t blockAlign = static_cast<uint32_t>(f.channels * f.bitsPerSample / 8);
  const auto data = static_cast<uint32_t>(frames.size());
  out.write("RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: 44 header bytes - 8 = 36, plus the data.
  PutLe(out, 36 + data, 4);
  out.write("WAVEfmt ", 8);
  PutLe(out, 16, 4);
  // Format 1 is plain PCM; the 16 before it is the length of this chunk.
  PutLe(out, 1, 2);
  PutLe(out, static_cast<uint32_t>(f.channels), 2);
  PutLe(out, static_cast<uint32_t>(f.samplesPerSecond), 4);
  PutLe(out, static_cast<uint32_t>(f.samplesPerSecond) * blockAlign, 4);
  PutLe(out, blockAlign, 2);
  PutLe(out, static_cast<uint32_t>(f.bitsPerSample), 2);
  out.write("data", 4);
  PutLe(out, data, 4);
  out.write(reinterpret_cast<const char*>(frames.data()), static_cast<std::streamsize>(data));
  // Closed before the rename, so that buffered bytes are in the file when its final name appears.
  out.close();
  std::error_code ec;
  std::filesystem::rename(part, file, ec);
}

}  // namespace

// Keeps a reference to the line and uses its lock, so it must not outlive the line.
class CSimulatedLine::Sound : public ILineSound {
 public:
  Sound(CSimulatedLine& line, SoundFormat format) : line_(line), format_(format) {}
  // Takes as long as the sound lasts, or until the call is dropped.
  bool Play(const std::vector<uint8_t>& frames) override {
    std::unique_lock guard(line_.lock_);
    if (!line_.answered_) return false;
    // Added before the wait, so the recording holds the whole block even if the call is dropped
    // halfway.
    line_.played_.insert(line_.played_.end(), frames.begin(), frames.end());
    const int bytesPerSecond = format_.samplesPerSecond * format_.channels * format_.bitsPerSample / 8;
    // 8000 bytes at 8000 samples a second, mono, 8 bits, last 1000 ms. The wait releases lock_,
    // which lets Drop in to end it early.
    if (bytesPerSecond > 0)
      line_.wake_.wait_for(guard,
                           std::chrono::milliseconds(static_cast<int64_t>(frames.size()) * 1000 /
                                                     bytesPerSecond),
                           [this] { return !line_.answered_; });
    return true;
  }

 private:
  CSimulatedLine& line_;
  SoundFormat format_;
};

CSimulatedLine::CSimulatedLine(std::filesystem::path folder) : folder_(std::move(folder)) {
  win::IniFile ini;
  ini.Load(folder_ / "simline.ini");
  // A missing key gives the fallback, but text that is not a number gives 0.
  auto number = [&](std::string_view key, int fallback) {
    const std::optional<std::string> text = ini.Find("Line", key);
    return text ? std::atoi(text->c_str()) : fallback;
  };
  devices_ = number("Devices", 1);
  answerMs_ = number("AnswerMs", 500);
  for (const auto& [key, value] : ini.Section("Numbers")) {
    if (win::EqualNoCase(key, "Default"))
      defaultAnswer_ = value;
    else
      numbers_[key] = value;
  }
}

// Joins the ringing thread; destroying a std::thread that is still joinable ends the program.
CSimulatedLine::~CSimulatedLine() { Shutdown(); }

int32_t CSimulatedLine::Initialize() { return 0; }

int32_t CSimulatedLine::GetCaps(int device, LineCaps& caps) {
  // With Devices=0, device 0 still has caps, but all its abilities are false, and so Open refuses
  // it.
  if (device < 0 || device >= std::max(devices_, 1)) return LINEERR_CALLUNAVAIL;
  caps = {};
  caps.name = "Simulated line " + std::to_string(device + 1);
  caps.voiceBearer = caps.interactiveVoice = caps.canMakeCall = devices_ > 0;
  return 0;
}

int32_t CSimulatedLine::Open(int device) {
  LineCaps caps;
  if (GetCaps(device, caps) != 0 || !caps.voiceBearer) return LINEERR_CALLUNAVAIL;
  std::lock_guard guard(lock_);
  open_ = true;
  return 0;
}

// Callers release lock_ first, so writing the file does not hold up other threads.
void CSimulatedLine::Log(const std::string& text) {
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  std::ofstream out(folder_ / "calls.log", std::ios::app);
  const std::time_t now = std::time(nullptr);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", std::localtime(&now));
  out << stamp << ' ' << text << '\n';
}

// The caller holds lock_. All waiters are woken because they wait for different conditions on
// wake_.
void CSimulatedLine::Post(LineMessage message) {
  messages_.push_back(message);
  wake_.notify_all();
}

int32_t CSimulatedLine::MakeCall(const std::string& number) {
  // Must come before the lock, since EndRinging takes lock_ itself. It also joins the old thread,
  // as assigning to a joinable ringer_ would end the program.
  EndRinging();
  std::unique_lock guard(lock_);
  if (!open_ || inCall_) return LINEERR_CALLUNAVAIL;
  inCall_ = true;
  answered_ = false;
  number_ = number;
  played_.clear();
  ++g_callNumber;
  const auto listed = numbers_.find(number);
  const std::string answer = listed != numbers_.end() ? listed->second : defaultAnswer_;
  // inCall_ is already set, so no second call can start while the lock is released for the log.
  guard.unlock();
  Log("dial " + number);
  guard.lock();
  if (answer == "busy") {
    Post({CallEvent::Busy});
    guard.unlock();
    Log("busy " + number);
    return 0;
  }
  if (answer != "answer") return 0;  // rings until dropped
  ringing_ = true;
  ringer_ = std::thread([this] {
    std::unique_lock wait(lock_);
    // True means that ringing_ was cleared and the call is not answered; false means that the
    // delay ran out, which counts as the answer.
    if (wake_.wait_for(wait, std::chrono::milliseconds(answerMs_), [this] { return !ringing_; }))
      return;
    ringing_ = false;
    answered_ = true;
    Post({CallEvent::Connected});
    // Copied under the lock, because a later call may change number_ once it is released.
    const std::string number = number_;
    wait.unlock();
    Log("answered " + number);
  });
  return 0;
}

void CSimulatedLine::EndRinging() {
  {
    std::lock_guard guard(lock_);
    ringing_ = false;
    wake_.notify_all();
  }
  // Joined outside the lock: the thread needs lock_ to return from its wait, so joining while
  // holding it would hang.
  if (ringer_.joinable()) ringer_.join();
}

std::optional<LineMessage> CSimulatedLine::WaitMessage(std::chrono::milliseconds timeout) {
  std::unique_lock guard(lock_);
  if (!wake_.wait_for(guard, timeout, [this] { return !messages_.empty(); })) return std::nullopt;
  const LineMessage message = messages_.front();
  messages_.pop_front();
  return message;
}

bool CSimulatedLine::SupportsSound(const SoundFormat& format) const {
  return format.channels == 1 && (format.bitsPerSample == 8 || format.bitsPerSample == 16) &&
         format.samplesPerSecond > 0 && format.samplesPerSecond <= 48000;
}

std::unique_ptr<ILineSound> CSimulatedLine::OpenSound(const SoundFormat& format) {
  if (!SupportsSound(format)) return nullptr;
  std::lock_guard guard(lock_);
  // Kept for the header of the recording.
  format_ = format;
  return std::make_unique<Sound>(*this, format);
}

// The caller holds lock_. Call 3 to 555 gives "call3-555.wav".
void CSimulatedLine::WriteRecording() {
  WriteWav(folder_ / ("call" + std::to_string(g_callNumber) + "-" + number_ + ".wav"), format_,
           played_);
}

int32_t CSimulatedLine::Drop() {
  EndRinging();
  std::unique_lock guard(lock_);
  if (!inCall_) return LINEERR_CALLUNAVAIL;
  inCall_ = false;
  const bool answered = answered_;
  // This makes a waiting Play return, once Post below wakes it.
  answered_ = false;
  const std::string number = number_;
  // Written before Idle is posted, so whoever receives Idle finds the recording finished.
  if (answered) WriteRecording();
  Post({CallEvent::Idle});
  guard.unlock();
  Log((answered ? "hung up " : "no answer ") + number);
  return 0;
}

int32_t CSimulatedLine::Close() {
  std::lock_guard guard(lock_);
  open_ = false;
  // Unread events are dropped so that they do not turn up in the next call.
  messages_.clear();
  return 0;
}

void CSimulatedLine::Shutdown() {
  EndRinging();
  std::lock_guard guard(lock_);
  open_ = false;
  inCall_ = false;
}

}  // namespace line
