#pragma once
// What the live-video tests share: publishing frames and pictures in the
// shared feed of the test's system folder (the test process is the feed's
// writer, as the recorder would be), the live request and stream records,
// and a reader of the live messages a client receives.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "common/records/live_records.h"
#include "platform/sharedfeed/sharedfeed.h"
#include "remotegate/tests/test_client.h"

namespace rgate::testing {

// An encoded frame of `camera` with sequence `sequence`, then the sequence.
inline void PublishFrame(int camera, uint32_t sequence, bool key, const std::string& bytes,
                         int width = 352, int height = 240) {
  tagLIVE_ENCODE_INFO info{};
  info.codec = 5;
  info.width = static_cast<uint16_t>(width);
  info.height = static_cast<uint16_t>(height);
  info.keyFrame = key ? 1 : 0;
  info.sequence = sequence;
  info.dataLength = static_cast<uint32_t>(bytes.size());
  ASSERT_TRUE(SHF_WriteCurrentEncodeInfoEx(camera, &info, bytes.data(), info.dataLength, nullptr, 0));
  ASSERT_TRUE(SHF_WriteEncodeInfoHeader(camera, sequence));
}

// The camera's video is lost: an empty record under the sequence.
inline void PublishLoss(int camera, uint32_t sequence) {
  tagLIVE_ENCODE_INFO info{};
  info.videoLoss = 1;
  info.sequence = sequence;
  ASSERT_TRUE(SHF_WriteCurrentEncodeInfoEx(camera, &info, nullptr, 0, nullptr, 0));
  ASSERT_TRUE(SHF_WriteEncodeInfoHeader(camera, sequence));
}

// A raw picture (format 1: 4:2:2, else 24-bit) of bars, and a new sequence
// so that the live senders look at the camera.
inline void PublishPicture(int camera, int width, int height, int format, uint32_t sequence) {
  const int bpp = format == 1 ? 2 : 3;
  std::vector<uint8_t> picture(static_cast<size_t>(width) * height * bpp);
  for (size_t i = 0; i < picture.size(); ++i)
    picture[i] = static_cast<uint8_t>((i / bpp % width) * 255 / width);
  tagLIVE_IMAGE_INFO info{};
  info.pixelFormat = static_cast<uint32_t>(format);
  info.dataLength = static_cast<uint32_t>(picture.size());
  info.width = static_cast<uint32_t>(width);
  info.height = static_cast<uint32_t>(height);
  // Published as by a recorder that shows the camera, which reads the picture
  // where the feed holds it: kept before any reader has asked for pictures.
  sharedfeed::PublishedPicture shown;
  ASSERT_TRUE(SHF_WriteCurrentImageInfoEx(camera, &info, picture.data(), info.dataLength, nullptr,
                                          0, &shown));
  PublishFrame(camera, sequence, true, "raw picture published");
}

inline tagLIVE_REQUEST LiveRequest(uint32_t mask, uint8_t quality = 0, uint8_t sizeMode = 0,
                                   uint32_t key = 0, uint8_t restart = 0) {
  tagLIVE_REQUEST request{};
  request.sessionKey = key;
  request.channelMask = mask;
  request.quality = quality;
  request.sizeMode = sizeMode;
  request.restart = restart;
  return request;
}

inline std::string Bytes(const tagLIVE_REQUEST& request) {
  return std::string(reinterpret_cast<const char*>(&request), sizeof request);
}
// "IR" on the main port, and a record of the live-stream port: the same bytes.
inline std::string LiveRecord(const tagLIVE_REQUEST& request) { return "IR" + Bytes(request); }

struct LiveMessage {
  bool status = false;
  std::string statusText;  // the 10 bytes of a status
  tagLIVE_FRAME_HEADER header{};
  std::string data;  // the frame and its extra data
};

// The next live message, or none in time.
inline std::optional<LiveMessage> ReadLive(TestClient& client, int timeoutMs = 3000) {
  auto code = client.Read(2, timeoutMs);
  if (!code) return std::nullopt;
  LiveMessage message;
  if (*code == "XX") {
    auto rest = client.Read(8, timeoutMs);
    if (!rest) return std::nullopt;
    message.status = true;
    message.statusText = *code + *rest;
    return message;
  }
  EXPECT_EQ(*code, "IR");
  auto rest = client.Read(sizeof(tagLIVE_FRAME_HEADER) - 2, timeoutMs);
  if (!rest) return std::nullopt;
  const std::string header = *code + *rest;
  std::memcpy(&message.header, header.data(), sizeof message.header);
  if (message.header.total > 0) {
    auto data = client.Read(message.header.total, timeoutMs);
    if (!data) return std::nullopt;
    message.data = *data;
  }
  return message;
}

}  // namespace rgate::testing
