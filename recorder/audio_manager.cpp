/*
 * Moves sound three ways: board audio is packed and queued for another window, received packets
 * are decoded and played on the remote output, and local sound is converted and played on the
 * monitor output. Each output has its own lock, held while its device is opened, played or closed,
 * and a third lock guards the shared converter. Decoding and conversion are finished before an
 * output's lock is taken, so they do not hold up a close.
 */
#include "recorder/audio_manager.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/records/program_records.h"
#include "platform/codecs/audio_codecs.h"

namespace recorder {

using dvr::records::tagAUDIO_PACKET;

namespace {

constexpr size_t kHeader = sizeof(tagAUDIO_PACKET);
constexpr uint32_t kCdsAudio = 0;

}  // namespace

CAudioManager::CAudioManager(audio::WaveDeviceFactory factory)
    : monitor_("monitor", factory), remote_("remote", factory) {}

CAudioManager::~CAudioManager() {
  CloseMonitor();
  CloseRemoteOutput();
  // Taken so that a conversion under way ends before the converter is closed.
  std::lock_guard guard(converterLock_);
  if (converter_) converter_->Close();
}

void CAudioManager::SendAudioToRemote(int camera, const uint8_t* data, size_t length,
                                      const std::string& window) {
  // The encoded size (length + 4) is a 16-bit field.
  if (data == nullptr || length == 0 || window.empty() || length > 0xFFFF - 4) return;
  tagAUDIO_PACKET header;
  header.bits = 16;
  header.codec = codecs::kAudioBoard;
  header.channel = static_cast<uint16_t>(camera);
  // Counts 4 bytes more than the payload: 320 bytes of sound give 324 here and 320 in the two
  // length fields. This is why the payload may be at most 65531 bytes.
  header.encodedSize = static_cast<uint16_t>(length + 4);
  header.sampleRate = 8000;
  header.payloadLength = static_cast<uint16_t>(length);
  header.playLength = static_cast<uint16_t>(length);
  std::vector<std::byte> packet(kHeader + length);
  std::memcpy(packet.data(), &header, kHeader);
  std::memcpy(packet.data() + kHeader, data, length);
  packets_.Queue(window, kCdsAudio, packet);
}

int CAudioManager::PlayRemote(const uint8_t* packet, int length) {
  // A record that holds just the header has nothing to play and is turned down as well.
  if (packet == nullptr || length <= static_cast<int>(kHeader)) return 0;
  tagAUDIO_PACKET header;
  // Copied out because the packet is a plain byte pointer and may not be aligned for the struct.
  std::memcpy(&header, packet, kHeader);
  const size_t payload = header.payloadLength;
  // The payload must lie inside the record, and the encoded size must not
  // claim fewer bytes than the payload carries.
  if (payload == 0 || payload > static_cast<size_t>(length) - kHeader ||
      header.encodedSize < payload)
    return 0;
  const uint8_t* source = packet + kHeader;
  std::vector<uint8_t> pcm;
  int decoded = 0;
  if (header.codec == codecs::kAudioPcm) {
    pcm.assign(source, source + payload);
    decoded = static_cast<int>(payload);
  } else {
    // Room for the codec's largest growth of this payload, and no more
    // written than that.
    const size_t capacity = codecs::MaxDecodedBytes(header.codec, payload);
    // A capacity of 0 ends the call before a decoder is chosen; any codec that gets past here and
    // is not IMA ADPCM goes to the G7x decoder.
    if (capacity == 0) return 0;
    pcm.resize(capacity);
    const int in = static_cast<int>(payload), room = static_cast<int>(capacity);
    decoded = header.codec == codecs::kAudioImaAdpcm
                  ? dll_.ACMAudio_decode(header.channel, 17, source, pcm.data(), in, 8000, 16, room)
                  : dll_.G7xAudio_decode(header.channel, header.codec, 3, source, pcm.data(), in, room);
  }
  if (decoded <= 0) return 0;
  // The sender may ask for less than was decoded: 640 bytes with a playLength of 320 play 320, and
  // a playLength of 0 plays nothing.
  const int played = std::min<int>(decoded, header.playLength);
  if (played <= 0) return 0;
  std::lock_guard guard(remote_.lock);
  // The first packet opens the output by itself, and so does the next one after CloseRemoteOutput.
  // An output that is already open keeps the format it was opened with.
  if (!remote_.open) {
    remote_.open = true;
    remote_.wave.OpenOutput(kBuffers, GetBitsPerSample(), GetSampleRate());
  }
  return remote_.wave.Play(pcm.data(), static_cast<size_t>(played)) == 1 ? played : 0;
}

// Gives the number of bytes played, or 0 if the converter cannot open, produces nothing, or the
// monitor is closed or does not take the sound.
int CAudioManager::PlayLocal(const uint8_t* data, size_t length) {
  uint8_t pcm[kLocalBuffer];
  size_t produced = 0;
  {
    // This lock is let go before the monitor's is taken, so the two are not held together.
    std::lock_guard guard(converterLock_);
    if (!converter_) {
      auto converter = std::make_unique<audio::CAcmConverter>();
      if (!converter->Open()) return 0;  // tried again with the next sound
      // Kept only after Open succeeded, so converter_ is either null or ready for use.
      converter_ = std::move(converter);
    }
    converter_->Convert(data, length, pcm, sizeof pcm, &produced);
  }
  if (produced == 0) return 0;
  std::lock_guard guard(monitor_.lock);
  // Unlike the remote output, the monitor is not opened on demand; sound that comes while it is
  // closed is dropped.
  if (!monitor_.open) return 0;
  return monitor_.wave.Play(pcm, produced) == 1 ? static_cast<int>(produced) : 0;
}

// Calls OpenOutput even when the output is already open, so a new format reaches the device.
void CAudioManager::Open(Output& output, int bits, int rate) {
  std::lock_guard guard(output.lock);
  output.open = true;
  output.wave.OpenOutput(kBuffers, bits, rate);
}

void CAudioManager::Close(Output& output) {
  std::lock_guard guard(output.lock);  // a play under way ends first
  // Closing twice, or closing an output that was not opened, does nothing; the destructor relies
  // on this.
  if (!output.open) return;
  output.open = false;
  output.wave.CloseOutput();
}

void CAudioManager::OpenMonitor() { Open(monitor_, GetBitsPerSample(), GetSampleRate()); }
void CAudioManager::CloseMonitor() { Close(monitor_); }
void CAudioManager::OpenRemoteOutput(int bits, int rate) { Open(remote_, bits, rate); }
void CAudioManager::CloseRemoteOutput() { Close(remote_); }

bool CAudioManager::monitorOpen() {
  std::lock_guard guard(monitor_.lock);
  return monitor_.open;
}

bool CAudioManager::remoteOpen() {
  std::lock_guard guard(remote_.lock);
  return remote_.open;
}

}  // namespace recorder
