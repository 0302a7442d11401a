#pragma once
// The recorded-data requests end to end against a database written with the
// store's own writer: frames whose camera, number and group of pictures the
// tests know, and the clients' reading of the replies that carry them.

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/recstore/mp4db.h"
#include "platform/recstore/tests/test_support.h"
#include "remotegate/tests/server_fixture.h"
#include "remotegate/tests/test_client.h"

namespace rgate::testing {

using recstore::SYSTEMTIME;
using recstore::tagSAVEPARAM;
using recstore::testing::MakeTime;

// Frame k of a camera: k x stepMs after the start, a key frame every gop
// frames, a text on every frame k % gop == textAt; its data begin with
// camera x 1000 + k.
struct KnownRecording {
  SYSTEMTIME start = MakeTime(2024, 3, 10, 9, 59, 59, 400);
  int cameras = 4;
  int frames = 30;  // per camera
  int stepMs = 200;
  int gop = 5;
  int textAt = 3;
  uint32_t keyBytes = 3000, deltaBytes = 400;
  bool sound = false;  // a sound record of camera 0 after each of its frames
  recstore::StoreOptions options = recstore::testing::SmallStore("D", 16, 4u << 20);

  static uint32_t Id(int camera, int k) { return uint32_t(camera * 1000 + k); }
  SYSTEMTIME Time(int k) const { return recstore::testing::AddMs(start, int64_t(k) * stepMs); }
  std::string Text(int camera, int k) const {
    return "text " + std::to_string(camera) + "/" + std::to_string(k);
  }

  void Write() const {
    recstore::CMP4DB db;
    db.SetStoreOptions(options);
    ASSERT_EQ(db.CheckDataBase(), 0);
    ASSERT_EQ(db.OpenSaveDataBase(), 1);
    for (int k = 0; k < frames; ++k)
      for (int c = 0; c < cameras; ++c) {
        const bool key = k % gop == 0;
        const uint32_t length = key ? keyBytes : deltaBytes;
        tagSAVEPARAM h = recstore::testing::FrameHeader(c, Time(k), key, length);
        h.sizeCode = 7;
        std::vector<uint8_t> data = recstore::testing::FrameData(c, uint32_t(k), length);
        const uint32_t id = Id(c, k);
        std::memcpy(data.data(), &id, 4);
        if (k % gop == textAt) {
          const std::string text = Text(c, k);
          recstore::tagTEXT_HEADER th{};
          th.marker = recstore::kRecordMarker;
          th.textLength = uint32_t(text.size());
          h.totalLength = length + th.textLength;
          ASSERT_EQ(db.SaveImageToDB(&h, data.data(), &th, text.c_str()), 1);
        } else {
          ASSERT_EQ(db.SaveImageToDB(&h, data.data(), nullptr, nullptr), 1);
        }
        if (sound && c == 0) {
          tagSAVEPARAM a =
              recstore::testing::FrameHeader(0, recstore::testing::AddMs(Time(k), 50), false, 320);
          a.audio = 1;
          a.audioBits = 16;
          a.audioRate = 8000;
          std::vector<uint8_t> pcm(320, uint8_t(k));
          ASSERT_EQ(db.SaveImageToDB(&a, pcm.data(), nullptr, nullptr), 1);
        }
      }
    db.CloseSaveDataBase();
  }
};

// halvane.dat of a 4-channel recorder: every camera in use, camera 2 kept
// for the recorder alone.
inline std::string RecordedConfig() {
  return "[System]\nRemoteNetUse=1\nBD_CHANNEL=4\n"
         "[CAMERA1]\nUSE=1\n[CAMERA2]\nUSE=1\n"
         "[CAMERA3]\nUSE=1\nStoreImageOnlyNetwork=1\n[CAMERA4]\nUSE=1\n";
}

// One "EH" message: the 25-byte header and what follows it.
struct StepMessage {
  std::string header;  // 25 bytes
  std::string data;    // the frame, then a text record when there is one
  uint32_t Id() const {
    uint32_t id = 0;
    if (data.size() >= 4) std::memcpy(&id, data.data(), 4);
    return id;
  }
  int KeyFlag() const { return uint8_t(header[18]); }
  uint32_t Length() const {
    uint32_t n;
    std::memcpy(&n, header.data() + 13, 4);
    return n;
  }
  int64_t TimeKey() const {
    uint16_t year, ms;
    std::memcpy(&year, header.data(), 2);
    std::memcpy(&ms, header.data() + 7, 2);
    int64_t t = year;
    for (int i = 2; i <= 6; ++i) t = t * 100 + uint8_t(header[size_t(i)]);
    return t * 1000 + ms;
  }
  std::string Text() const {
    if (data.size() < Length() + 80) return {};
    return data.substr(Length() + 80);
  }
};

class RecordedClient : public TestClient {
 public:
  using TestClient::TestClient;

  bool LogIn(const std::string& name, const std::string& password) {
    return Send(Login(name, password)) && Read(64).value_or("").substr(2, 2) != "NO";
  }
  // The messages of one request, read up to the echo sent behind it.
  std::vector<std::string> Exchange(const std::string& request, int timeoutMs = 5000) {
    std::vector<std::string> out;
    // One send: a second small one would wait for the first's
    // acknowledgement.
    if (!Send(request + "NT12345")) return out;
    while (auto code = Read(2, timeoutMs)) {
      if (*code == "ST") return out;
      out.push_back(*code + ReadBody(*code, timeoutMs));
    }
    out.push_back("<timeout>");
    return out;
  }

 // One message: its code and what follows it; none when it does not come.
  std::optional<std::string> ReadMessage(int timeoutMs = 5000) {
    auto code = Read(2, timeoutMs);
    if (!code) return std::nullopt;
    return *code + ReadBody(*code, timeoutMs);
  }

 private:
  std::string ReadBody(const std::string& code, int timeoutMs) {
    auto take = [&](size_t n) { return Read(n, timeoutMs).value_or(""); };
    if (code == "EX") return take(30);
    if (code == "EC") return take(30);
    if (code == "EI") return take(8);
    if (code == "EF" || code == "EZ" || code == "EB" || code == "ED" || code == "EG") {
      std::string params = take(code == "EG" ? 38 : 30);
      const size_t length = size_t(std::stoull(params.substr(18, 8)));
      return params + take(length);
    }
    if (code == "EH") {
      std::string h = take(25);
      uint32_t length;
      std::memcpy(&length, h.data() + 13, 4);
      std::string data = take(length);
      // A text record, when one follows, starts with 0x0202.
      pollfd pfd{fd(), POLLIN, 0};
      char peek[2];
      if (::poll(&pfd, 1, timeoutMs) > 0 && ::recv(fd(), peek, 2, MSG_PEEK) == 2 && peek[0] == 2 &&
          peek[1] == 2) {
        std::string th = take(80);
        uint32_t textLength;
        std::memcpy(&textLength, th.data() + 4, 4);
        data += th + take(textLength);
      }
      return h + data;
    }
    if (code == "SR") {
      std::string h = take(48);
      uint32_t length;
      std::memcpy(&length, h.data() + 28, 4);
      return h + take(length);
    }
    if (code == "XX") return take(46);
    if (code == "MS") return take(10);
    if (code == "ET") {
      std::string params = take(56);
      return params + take(size_t(std::stoul(params.substr(12, 4))));
    }
    if (code == "EL") {
      std::string params = take(5);
      return params + take(size_t(std::stoul(params.substr(1, 4))));
    }
    if (code == "TS") return take(90);
    return {};
  }
};

inline StepMessage ParseStep(const std::string& message) {
  return {message.substr(2, 25), message.substr(27)};
}

}  // namespace rgate::testing
