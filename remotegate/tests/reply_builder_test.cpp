/*
 * Checks that replies are a two-letter code followed by bare fields, that codes and table indexes
 * match, and that messages stay whole on a shared socket. The socket tests send through one
 * CSocketBase on one end of a local socket pair and read the other end, where the letters of the
 * messages show any mix-up. Where the volume exceeds the socket's buffers, a reader thread runs
 * during the sends, and its text is examined only after the threads are joined.
 */
#include "remotegate/reply_builder.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "remotegate/protocol_tables.h"
#include "remotegate/socket_base.h"

using namespace rgate;

TEST(ReplyBuilder, CodeThenFields) {
  char buffer[kReplyBytes];
  ASSERT_EQ(BuildReply(buffer, RPL_ST, {}), 2);
  EXPECT_EQ(std::string(buffer, 2), "ST");
  // Fields follow without separators, 2 + 4 + 4 + 12 = 22 bytes, and the returned length marks the
  // end.
  int n = BuildReply(buffer, RPL_DE, {Padded(4, 4), Padded(12, 4), "cam-names..."});
  EXPECT_EQ(std::string(buffer, static_cast<size_t>(n)), "DE00040012cam-names...");
}

TEST(ReplyBuilder, RefusesIndexesOutsideTheTableAndOverlongReplies) {
  char buffer[kReplyBytes];
  for (int index : {-1, 48, 50, 51}) EXPECT_EQ(BuildReply(buffer, index, {}), -1) << index;
  // The text alone fills the buffer, so the two bytes of the code make it too long.
  std::string big(kReplyBytes, 'x');
  EXPECT_EQ(BuildReply(buffer, RPL_DE, {big}), -1);
}

TEST(ReplyBuilder, PadNumber) {
  EXPECT_EQ(Padded(7, 4), "0007");
  // The width is a minimum: a larger number keeps all its digits and shifts the fields after it.
  EXPECT_EQ(Padded(56789, 4), "56789");
  EXPECT_EQ(Padded(0, 2), "00");
}

TEST(ProtocolTables, LookUpByCode) {
  EXPECT_EQ(FindRequestCode("DA"), REQ_DA);
  EXPECT_EQ(FindRequestCode("FA"), REQ_FA);
  EXPECT_EQ(FindRequestCode("NC"), REQ_NC);
  EXPECT_EQ(FindRequestCode("ZZ"), -1);
  EXPECT_EQ(FindSetupCode("NT"), 4);
  // The RPL_ values index the table directly, so enumerators and rows must stay in the same order.
  EXPECT_EQ(std::string(ReplyCodes()[RPL_FZ].code), "FZ");
  EXPECT_EQ(ReplyCodes()[RPL_MA].paramBytes, 0);
}

TEST(ReplyBuilder, MessagesSentInPiecesFromTwoThreadsNeverInterleave) {
  int fds[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  int small = 2048;  // a full buffer makes the senders wait between pieces
  ::setsockopt(fds[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  ::setsockopt(fds[1], SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  CSocketBase sender;
  sender.AttachHandle(fds[0]);
  constexpr int kMessage = 6000, kMessages = 40;
  std::string received;
  std::thread reader([&] {
    char buffer[4096];
    while (received.size() < 2u * kMessage * kMessages) {
      ssize_t n = ::read(fds[1], buffer, sizeof buffer);
      if (n <= 0) break;
      received.append(buffer, static_cast<size_t>(n));
    }
  });
  auto send = [&](char letter) {
    std::string message(kMessage, letter);
    // Sixty pieces of 100 bytes make up a message, and each gap between them is a chance for the
    // other thread to cut in.
    for (int i = 0; i < kMessages; ++i) SendPieces(sender, 100, kMessage, message.data());
  };
  std::thread a(send, 'a'), b(send, 'b');
  a.join();
  b.join();
  reader.join();
  ::close(fds[1]);
  ASSERT_EQ(received.size(), 2u * kMessage * kMessages);
  for (size_t at = 0; at < received.size(); at += kMessage)
    ASSERT_EQ(received.substr(at, kMessage), std::string(kMessage, received[at])) << at;
}

TEST(ReplyBuilder, MessagesOfSeveralPartsLeaveWholeThroughAFullBuffer) {
  // Parts larger than the socket's buffer go out in several system calls,
  // each taking a cut of an entry: the peer reads every message whole.
  int fds[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  const int small = 4096;
  ::setsockopt(fds[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  CSocketBase sender;
  sender.AttachHandle(fds[0]);
  constexpr int kMessages = 20;
  constexpr size_t kBody = 70001;
  // Head and body differ in letter, and the threads' pairs, 'a' with 'b' and 'x' with 'y', share
  // none, so a lost or displaced cut shows.
  const auto message = [&](char letter) {
    return std::string(7, letter) + std::string(kBody, char(letter + 1)) + std::string(3, letter);
  };
  const size_t kMessage = message('a').size();
  std::string received;
  std::thread reader([&] {
    char buffer[1500];
    while (received.size() < 2 * kMessage * kMessages) {
      ssize_t n = ::read(fds[1], buffer, sizeof buffer);
      if (n <= 0) break;
      received.append(buffer, static_cast<size_t>(n));
    }
  });
  auto send = [&](char letter) {
    // The empty part sent between body and tail must neither add bytes nor end the message early:
    // 7 + 70001 + 0 + 3 = 70011.
    const std::string head(7, letter), body(kBody, char(letter + 1)), tail(3, letter);
    for (int i = 0; i < kMessages; ++i)
      EXPECT_EQ(sender.SendParts({head, body, std::string_view(), tail}), int(kMessage));
  };
  std::thread a(send, 'a'), b(send, 'x');
  a.join();
  b.join();
  reader.join();
  ::close(fds[1]);
  ASSERT_EQ(received.size(), 2 * kMessage * kMessages);
  for (size_t at = 0; at < received.size(); at += kMessage)
    ASSERT_EQ(received.substr(at, kMessage), message(received[at])) << at;
}

TEST(ReplyBuilder, ABatchLeavesWholeWhenItEndsWhileOtherThreadsSendAtOnce) {
  int fds[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  CSocketBase sender;
  sender.AttachHandle(fds[0]);
  auto waiting = [&] {
    pollfd peer{fds[1], POLLIN, 0};
    return ::poll(&peer, 1, 0) > 0;
  };
  auto take = [&] {
    char buffer[256];
    const ssize_t n = ::recv(fds[1], buffer, sizeof buffer, MSG_DONTWAIT);
    return n > 0 ? std::string(buffer, size_t(n)) : std::string();
  };
  {
    // Held text leaves when `batch` is destroyed at the end of the block; an unnamed temporary
    // would end at once and hold nothing.
    const CSocketBase::SendBatch batch = sender.BatchSends();
    EXPECT_EQ(sender.SendAll("first ", 6), 6);
    EXPECT_EQ(SendPieces(sender, 2, 7, "pieces "), 7);
    EXPECT_FALSE(waiting());
    // The batch holds back only the sends of the thread that opened it, so this one overtakes
    // "first " and "pieces ", whose calls have already returned their full lengths.
    std::thread other([&] { EXPECT_EQ(sender.SendAll("other", 5), 5); });
    other.join();
    EXPECT_EQ(take(), "other");
    EXPECT_EQ(sender.SendAll("last", 4), 4);
    EXPECT_FALSE(waiting());
  }
  EXPECT_EQ(take(), "first pieces last");
  EXPECT_EQ(sender.SendAll("after", 5), 5);  // the thread's sends go straight out again
  EXPECT_EQ(take(), "after");
  ::close(fds[1]);
}
