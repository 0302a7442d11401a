// The text link over real loopback sockets, through the PTL_ functions.

#include "platform/portlink/portlink.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <mutex>
#include <vector>

#include "platform/portlink/link_wire.h"
#include "platform/win/profile.h"
#include "platform/win/tests/free_port.h"
#include "platform/win/tests/temp_root.h"

namespace {

constexpr uint32_t kTextLinkMessage = 0x80B;

// A port that was free a moment ago.
using win::testing::FreePort;

int RawConnect(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

class PortLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int attempt = 0; attempt < 5 && !listening_; ++attempt) {
      port_ = FreePort();
      PTL_SetInterfaceValues(
          [this](uint32_t message, const tagTEXT_LINK_RECORD* record, size_t size) {
            std::lock_guard lock(mutex_);
            EXPECT_EQ(message, kTextLinkMessage);
            records_.push_back(*record);
            bytes_.emplace_back(reinterpret_cast<const char*>(record), size);
            arrived_.notify_all();
          },
          port_, kTextLinkMessage);
      listening_ = PTL_Listen();
    }
    ASSERT_TRUE(listening_);
  }
  void TearDown() override { PTL_End(); }

  // Waits (bounded) until count records have arrived.
  std::vector<tagTEXT_LINK_RECORD> WaitFor(size_t count) {
    std::unique_lock lock(mutex_);
    arrived_.wait_for(lock, std::chrono::seconds(10), [&] { return records_.size() >= count; });
    return records_;
  }

  TempRoot root_;
  int port_ = 0;
  bool listening_ = false;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<tagTEXT_LINK_RECORD> records_;
  std::vector<std::string> bytes_;  // each record as handed over, its data included
};

TEST_F(PortLinkTest, EveryShowReachesTheHandlerOnceInOrderWithItsFields) {
  ASSERT_TRUE(PTL_Connect("127.0.0.1"));
  constexpr int kTexts = 200;
  for (int i = 0; i < kTexts; ++i) {
    std::string text = "RECEIPT " + std::to_string(i) + "\nTOTAL 9.99";
    ASSERT_TRUE(
        PTL_SendShow(i % 7, 4, 1u << (i % 16), 16, text.data(), static_cast<int>(text.size())));
  }
  auto records = WaitFor(kTexts);
  ASSERT_EQ(records.size(), static_cast<size_t>(kTexts));
  for (int i = 0; i < kTexts; ++i) {
    const auto& record = records[i];
    EXPECT_EQ(std::string(record.text), "RECEIPT " + std::to_string(i) + "\nTOTAL 9.99");
    EXPECT_EQ(int32_t{record.tableIndex}, i % 7);  // a copy: the field is unaligned
    EXPECT_EQ(record.device, 4u);
    EXPECT_EQ(record.kind, 1);
    EXPECT_EQ(record.lines, 2);
    for (int camera = 0; camera < 32; ++camera)
      EXPECT_EQ(record.cameraFlags[camera], camera == i % 16 ? 1 : 0);
    EXPECT_EQ(bytes_[i].size(), sizeof(tagTEXT_LINK_RECORD));
  }
}

// A whole record of any kind travels as it is, with its data; one whose
// dataLength names more than it holds is not sent, and a forged one that
// claims more is refused by the listener.
TEST_F(PortLinkTest, WholeRecordsOfAnyKindArriveWithTheirData) {
  ASSERT_TRUE(PTL_Connect("127.0.0.1"));
  std::string bytes(sizeof(tagTEXT_LINK_RECORD) + 5, '\0');
  tagTEXT_LINK_RECORD record{};
  record.kind = 2;
  record.cameraFlags[5] = 1;
  record.time[0] = 2026;
  record.dataLength = 5;
  std::memcpy(bytes.data(), &record, sizeof record);
  std::memcpy(bytes.data() + sizeof record, "12345", 5);
  const auto* whole = reinterpret_cast<const tagTEXT_LINK_RECORD*>(bytes.data());
  EXPECT_EQ(PTL_SendRecord(whole, sizeof record), 0);  // the data is missing
  ASSERT_EQ(PTL_SendRecord(whole, bytes.size()), 1);
  const auto records = WaitFor(1);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(bytes_[0], bytes);

  int fd = RawConnect(port_);
  ASSERT_GE(fd, 0);
  std::string key;
  std::ifstream(win::RunDirectory() / ("portlink-" + std::to_string(port_) + ".key")) >> key;
  std::string forged(sizeof record, '\0');
  record.dataLength = 100;
  std::memcpy(forged.data(), &record, sizeof record);
  // EncodeRecord refuses it, so the frame is put together by hand.
  const uint32_t header[3] = {0x314C5450, 3, static_cast<uint32_t>(forged.size())};
  const std::string message = portlink::EncodeHello(key) +
                              std::string(reinterpret_cast<const char*>(header), sizeof header) +
                              forged;
  ASSERT_EQ(::send(fd, message.data(), message.size(), MSG_NOSIGNAL),
            static_cast<ssize_t>(message.size()));
  char byte = 0;
  EXPECT_EQ(::recv(fd, &byte, 1, 0), 1);  // the hello's answer
  EXPECT_EQ(::recv(fd, &byte, 1, 0), 0);  // then closed
  ::close(fd);
  std::lock_guard lock(mutex_);  // the listener closed only after judging it
  EXPECT_EQ(records_.size(), 1u);
}

TEST_F(PortLinkTest, ASenderWithoutTheKeyIsDropped) {
  int fd = RawConnect(port_);
  ASSERT_GE(fd, 0);
  std::string bytes =
      portlink::EncodeHello(std::string(32, '0')) + portlink::EncodeShow({0, 1, 1, 1, "forged"});
  ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL),
            static_cast<ssize_t>(bytes.size()));
  char byte;
  EXPECT_EQ(::recv(fd, &byte, 1, 0), 0);  // closed by the listener
  ::close(fd);

  // A sender whose key file is not the listener's cannot connect.
  auto keyFile = win::RunDirectory() / ("portlink-" + std::to_string(port_) + ".key");
  std::string key;
  {
    std::ifstream in(keyFile);
    std::getline(in, key);
  }
  { std::ofstream(keyFile) << std::string(32, 'f'); }
  EXPECT_FALSE(PTL_Connect("127.0.0.1"));
  { std::ofstream(keyFile) << key; }

  // A real sender still gets through afterwards; the forged text never arrived.
  ASSERT_TRUE(PTL_Connect("127.0.0.1"));
  ASSERT_TRUE(PTL_SendShow(0, 1, 1, 1, "real", 4));
  auto records = WaitFor(1);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_STREQ(records[0].text, "real");
}

TEST_F(PortLinkTest, SenderReconnectsAfterTheRecorderListensAgain) {
  ASSERT_TRUE(PTL_Connect("127.0.0.1"));
  ASSERT_TRUE(PTL_SendShow(0, 1, 1, 1, "before", 6));
  WaitFor(1);
  ASSERT_TRUE(PTL_Listen());  // the recorder restarts its listener: new key, same port
  ASSERT_TRUE(PTL_SendShow(0, 1, 1, 1, "after", 5));
  auto records = WaitFor(2);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_STREQ(records[1].text, "after");
}

TEST(PortLinkFailureTest, NobodyListeningFailsCleanly) {
  TempRoot root;
  int port = FreePort();
  PTL_SetInterfaceValues(nullptr, port, 0);
  EXPECT_FALSE(PTL_Connect("127.0.0.1"));
  EXPECT_FALSE(PTL_SendShow(0, 1, 1, 1, "lost", 4));
  EXPECT_FALSE(PTL_SetInterfaceValues(nullptr, 0, 0));
  EXPECT_FALSE(PTL_Listen());  // port 0: link off
  EXPECT_FALSE(PTL_Connect("127.0.0.1"));
  PTL_End();
}

TEST(PortLinkFailureTest, APortInUseCannotBeListenedOn) {
  TempRoot root;
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(fd, 1), 0);
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  PTL_SetInterfaceValues(nullptr, ntohs(address.sin_port), 0);
  EXPECT_FALSE(PTL_Listen());
  ::close(fd);
  PTL_End();
}

TEST(PortLinkFailureTest, BothSidesTakeThePortFromExternalPort) {
  TempRoot root;
  EXPECT_EQ(PTL_ConfiguredPort(), 0);
  ASSERT_TRUE(win::WritePrivateProfileInt("System", "ExternalPort", 9123,
                                          win::WindowsDirectory() / "halvane.dat"));
  EXPECT_EQ(PTL_ConfiguredPort(), 9123);
}

}  // namespace
