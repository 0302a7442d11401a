// The audio manager: received packets (a table of hostile and honest ones,
// run under AddressSanitizer too), the packets it sends, a close that meets
// a play under way, and the buzzer's sounds.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "common/records/program_records.h"
#include "platform/audio/ima_adpcm.h"
#include "platform/codecs/audio_codecs.h"
#include "platform/codecs/tests/encode_sound.h"
#include "platform/win/tests/temp_root.h"
#include "platform/win/winmsg.h"
#include "recorder/audio_manager.h"
#include "recorder/events/wave_buzzer.h"

namespace recorder {
namespace {

using dvr::records::tagAUDIO_PACKET;

// Plays at once and keeps what it played; a gate may hold a write.
struct Played {
  // Guards the members below, which the test's thread and a playing thread share.
  std::mutex lock;
  std::vector<std::vector<uint8_t>> buffers;
  int opens = 0, closes = 0;
  // While true, Write stays blocked; whoever clears it must notify `changed`.
  bool holdWrites = false;
  // True from the entry into Write until the buffer is stored, so a test can tell that a play is
  // under way.
  bool writing = false;
  std::condition_variable changed;
};

struct RecordingDevice final : audio::IWaveDevice {
  Played& played;
  explicit RecordingDevice(Played& p) : played(p) {}
  int Open(const audio::WaveFormat&) override {
    std::lock_guard guard(played.lock);
    ++played.opens;
    return audio::kWaveOk;
  }
  int Write(audio::WaveBuffer& buffer) override {
    // A unique_lock, because the wait must release the mutex for the test to reach holdWrites.
    std::unique_lock guard(played.lock);
    played.writing = true;
    played.changed.notify_all();
    played.changed.wait(guard, [&] { return !played.holdWrites; });
    played.buffers.push_back(buffer.data);
    played.writing = false;
    buffer.queued = false;
    return audio::kWaveOk;
  }
  void Reset() override {}
  void Close() override {
    std::lock_guard guard(played.lock);
    ++played.closes;
  }
};

audio::WaveDeviceFactory Recording(Played& played) {
  // The reference is captured, so Played has to outlive the manager or buzzer; the tests declare
  // it first.
  return [&played](std::string_view) { return std::make_unique<RecordingDevice>(played); };
}

// A negative size picks the honest value: 800 payload bytes give an encoded size of 804, a payload
// length of 800 and a record of 812 bytes.
std::vector<uint8_t> Packet(int codec, std::vector<uint8_t> payload, int encodedSize = -1,
                            int playLength = -1) {
  tagAUDIO_PACKET h;
  h.codec = static_cast<uint8_t>(codec);
  h.encodedSize = static_cast<uint16_t>(encodedSize < 0 ? payload.size() + 4 : encodedSize);
  h.payloadLength = static_cast<uint16_t>(payload.size());
  // 0xFFFF is above the length of the sounds in these tests, so by default nothing is cut.
  h.playLength = static_cast<uint16_t>(playLength < 0 ? 0xFFFF : playLength);
  std::vector<uint8_t> out(sizeof h + payload.size());
  std::memcpy(out.data(), &h, sizeof h);
  std::copy(payload.begin(), payload.end(), out.begin() + sizeof h);
  return out;
}

std::vector<uint8_t> ImaBlocks(size_t bytes) {
  std::vector<uint8_t> out(bytes, 0x37);
  // Byte 2 of an IMA ADPCM block header is the step index, which must stay within 0 to 88; the
  // loop condition skips a tail too short for a 4-byte header.
  for (size_t at = 0; at + 4 <= bytes; at += audio::kImaBlockAlign) out[at + 2] = 40;
  return out;
}

std::vector<uint8_t> G726Payload() {
  std::vector<int16_t> pcm(2048);  // one frame of the encoder
  for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<int16_t>(6000 * std::sin(i * 0.3));
  return codecs::testing::EncodeSound(AV_CODEC_ID_ADPCM_G726, 4, pcm);
}

TEST(AudioManager, ReceivedPacketsPlayOnlyWhatFitsAndNeverOverrun) {
  const std::vector<uint8_t> pcm800(800, 0x21);
  const std::vector<uint8_t> g726 = G726Payload();
  // An empty payload would make the G.726 case expect 0 and pass without decoding anything.
  ASSERT_FALSE(g726.empty());
  std::vector<uint8_t> tooLong = Packet(0, pcm800);
  tooLong.resize(12 + 799);  // the payload length says one byte more than came
  // The expected values are bytes of sound. In 508 bytes of IMA ADPCM the 4-byte header holds one
  // sample and the other 504 bytes two each: 1009 samples, 2018 bytes. G.726 at 32 kbit/s packs
  // two samples into a byte, so each payload byte becomes 4 bytes of 16-bit sound.
  const struct {
    const char* what;
    std::vector<uint8_t> record;
    bool null;
    int played;
  } cases[] = {
      {"none", {}, true, 0},
      {"length 0", {}, false, 0},
      {"payload length 0", Packet(0, {}), false, 0},
      {"payload longer than the record less 12", tooLong, false, 0},
      {"codec 0, 800 bytes", Packet(0, pcm800), false, 800},
      {"codec 7, cut at its play length", Packet(7, ImaBlocks(508), -1, 1000), false, 1000},
      {"codec 7, whole", Packet(7, ImaBlocks(508)), false, 2018},
      {"encoded size 0, 4,000 bytes of IMA ADPCM", Packet(7, ImaBlocks(4000), 0), false, 0},
      {"4,000 bytes of IMA ADPCM, honest fields", Packet(7, ImaBlocks(4000)), false,
       static_cast<int>(2 * audio::ImaSampleCount(4000))},
      {"G.726 at 32 kbit/s", Packet(codecs::kAudioG726_32, g726), false,
       static_cast<int>(g726.size() * 4)},
      {"a codec that is not ours", Packet(42, pcm800), false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh device record and manager for each case, so that an output opened by one case cannot
    // hide a failure in the next.
    Played played;
    CAudioManager manager(Recording(played));
    // An exact heap copy, so that AddressSanitizer sees a read past its end.
    std::unique_ptr<uint8_t[]> record(new uint8_t[std::max<size_t>(c.record.size(), 1)]);
    if (!c.record.empty()) std::memcpy(record.get(), c.record.data(), c.record.size());
    const int result = manager.PlayRemote(c.null ? nullptr : record.get(),
                                          static_cast<int>(c.record.size()));
    EXPECT_EQ(result, c.played);
    std::lock_guard guard(played.lock);
    // An accepted packet is one write, a refused one none.
    EXPECT_EQ(played.buffers.size(), result > 0 ? 1u : 0u);
    if (result > 0) {
      EXPECT_EQ(played.buffers[0].size(), static_cast<size_t>(result));
    }
    // A refused packet must not leave the output open either.
    EXPECT_EQ(manager.remoteOpen(), result > 0);
  }
}

TEST(AudioManager, ACloseWaitsForThePlayUnderWayThenCloses) {
  Played played;
  CAudioManager manager(Recording(played));
  const std::vector<uint8_t> packet = Packet(0, std::vector<uint8_t>(400, 1));
  // This play runs with the gate open and opens the output, so the later close has something to
  // close.
  ASSERT_EQ(manager.PlayRemote(packet.data(), static_cast<int>(packet.size())), 400);
  {
    std::lock_guard guard(played.lock);
    // Set only after the first play, which would otherwise block this thread for good.
    played.holdWrites = true;
  }
  auto play = std::async(std::launch::async, [&] {
    return manager.PlayRemote(packet.data(), static_cast<int>(packet.size()));
  });
  {
    std::unique_lock guard(played.lock);
    // Without this wait the close could start before the second play reaches the device, and there
    // would be nothing for it to wait for.
    played.changed.wait(guard, [&] { return played.writing; });
  }
  auto close = std::async(std::launch::async, [&] { manager.CloseRemoteOutput(); });
  EXPECT_EQ(close.wait_for(std::chrono::milliseconds(150)), std::future_status::timeout)
      << "the close did not wait for the play";
  {
    std::lock_guard guard(played.lock);
    // The mutex is free here although a write is held, because the wait inside Write has released
    // it.
    EXPECT_EQ(played.closes, 0);
    played.holdWrites = false;
  }
  played.changed.notify_all();
  EXPECT_EQ(play.get(), 400);
  // Both threads are finished before the final counts are read.
  close.get();
  std::lock_guard guard(played.lock);
  // The first play and the held one: the close did not cost the second its sound.
  EXPECT_EQ(played.buffers.size(), 2u);
  EXPECT_EQ(played.closes, 1);
  EXPECT_FALSE(manager.remoteOpen());
}

TEST(AudioManager, LocalSoundPlaysOnlyWhileTheMonitorIsOpen) {
  Played played;
  CAudioManager manager(Recording(played));
  const std::vector<uint8_t> block = ImaBlocks(508);
  EXPECT_EQ(manager.PlayLocal(block.data(), block.size()), 0);
  manager.OpenMonitor();
  EXPECT_EQ(manager.PlayLocal(block.data(), block.size()), 2018);
  manager.CloseMonitor();
  EXPECT_EQ(manager.PlayLocal(block.data(), block.size()), 0);
  std::lock_guard guard(played.lock);
  // Only the call between opening and closing the monitor reached the device.
  EXPECT_EQ(played.buffers.size(), 1u);
}

class AudioManagerSend : public win::testing::TempRootTest {};

TEST_F(AudioManagerSend, APacketOf1000BytesIs1012WithItsFields) {
  std::vector<std::vector<std::byte>> received;
  win::Endpoint server("RemoteGate", [&](const win::Message& m) -> win::LRESULT {
    // Keeps only messages whose dwData is 0, the kind this test counts.
    if (m.dwData == 0) received.push_back(m.data);
    return 1;
  });
  ASSERT_TRUE(server.IsValid());
  // Only sending is tested, so no sound needs to be recorded.
  CAudioManager manager([](std::string_view) { return audio::MakeNullDevice(); });
  const std::vector<uint8_t> data(1000, 0x5A);
  manager.SendAudioToRemote(3, data.data(), data.size(), "RemoteGate");
  // This call and the next two must send nothing: null data, length 0 and an empty window title.
  manager.SendAudioToRemote(3, nullptr, 10, "RemoteGate");
  manager.SendAudioToRemote(3, data.data(), 0, "RemoteGate");
  manager.SendAudioToRemote(3, data.data(), data.size(), "");
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (received.empty() && std::chrono::steady_clock::now() < end) server.WaitAndDispatch(50);
  // Flushing and dispatching once more gives a wrongly sent extra packet its chance to arrive and
  // break the count of one.
  manager.packets().Flush();
  server.DispatchPending();
  ASSERT_EQ(received.size(), 1u);
  // 12 bytes of header and 1000 of payload.
  ASSERT_EQ(received[0].size(), 1012u);
  tagAUDIO_PACKET h;
  std::memcpy(&h, received[0].data(), sizeof h);
  EXPECT_EQ(h.bits, 16);
  EXPECT_EQ(h.codec, 6);
  EXPECT_EQ(h.channel, 3);
  // The payload length plus 4, the same rule as the default in Packet.
  EXPECT_EQ(h.encodedSize, 1004);
  EXPECT_EQ(h.sampleRate, 8000);
  EXPECT_EQ(h.payloadLength, 1000);
  EXPECT_EQ(h.playLength, 1000);
  // Byte 12 is the first one behind the header.
  EXPECT_EQ(std::to_integer<uint8_t>(received[0][12]), 0x5A);
}

TEST(WaveBuzzer, TonesAndTheExclamationPlayTheirLength) {
  Played played;
  events::CWaveBuzzer buzzer(Recording(played));
  buzzer.Tone(1000, 100);
  buzzer.SystemExclamation();
  std::lock_guard guard(played.lock);
  // Both sounds share one opening of the device.
  EXPECT_EQ(played.opens, 1);
  ASSERT_EQ(played.buffers.size(), 2u);
  EXPECT_EQ(played.buffers[0].size(), 800u * 2);  // 100 ms at 8 kHz
  // 2400 samples are 300 ms at 8 kHz.
  EXPECT_EQ(played.buffers[1].size(), 2400u * 2);
  // 1000 Hz: 100 rising zero crossings in 100 ms.
  const auto* s = reinterpret_cast<const int16_t*>(played.buffers[0].data());
  int rising = 0;
  // At 8 kHz a 1000 Hz cycle takes 8 samples, so 800 samples hold 100 cycles; the tolerance of 2
  // allows for a cycle at either end without a counted crossing.
  for (int i = 1; i < 800; ++i) rising += s[i - 1] < 0 && s[i] >= 0;
  EXPECT_NEAR(rising, 100, 2);
}

}  // namespace
}  // namespace recorder
