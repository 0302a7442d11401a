/*
 * Drives the window-message transport from both ends: the test process owns an endpoint and
 * dispatches it, while a child process or second thread finds its title, sends or posts to it and
 * checks the reply. A child reports through its exit code, 0 for success and another number for
 * the step that failed, which ServeUntilExit returns after serving the endpoint meanwhile.
 * Endpoints meet through socket files under DVR_ROOT, so a TempRoot must exist before the first
 * endpoint and outlive the last. Handlers run on the thread that created their endpoint, so what
 * they record needs no lock.
 */
#include "platform/win/winmsg.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <array>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/win/tests/child_process.h"
#include "platform/win/tests/temp_root.h"
#include "platform/win/winmsg_socket.h"
#include "platform/win/winmsg_wire.h"

namespace fs = std::filesystem;
using win::Endpoint;
using win::Message;
using win::SendStatus;

namespace {

constexpr win::UINT WM_CHANNEL_COMMAND = 0x7FF;

// Byte i holds i * 7 + 1 modulo 256, so the last one is 372 - 256 = 116. All 54 values differ,
// which lets a comparison catch shifted or swapped bytes.
std::array<std::byte, 54> RemoteCommand() {
  std::array<std::byte, 54> record{};
  for (size_t i = 0; i < record.size(); ++i) record[i] = std::byte(i * 7 + 1);
  return record;
}

// Serves the endpoint until the child ends; gives the child's exit code.
int ServeUntilExit(Endpoint& endpoint, ChildProcess& child) {
  int status = 0;
  for (;;) {
    // The short wait bounds how late the child's end is noticed: with WNOHANG, waitpid gives 0 at
    // once while the child still runs.
    endpoint.WaitAndDispatch(10);
    pid_t done = ::waitpid(child.pid(), &status, WNOHANG);
    if (done == child.pid()) break;
  }
  // Handles what was queued between the last dispatch and the child's end.
  endpoint.DispatchPending();
  // A child ended by a signal gives 128 plus its number, such as 137 for SIGKILL, which stays
  // apart from the small codes the children return.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A child that registers "RemoteGate" and never dispatches.
int IdleRemoteGate() {
  // The listener thread still accepts and queues messages while the owner thread sleeps in pause,
  // so the title is found but a sender gets no answer.
  Endpoint gate("RemoteGate", [](const Message&) { return 0; });
  if (!gate.IsValid()) return 2;
  ::pause();
  return 0;
}

class WinMsg : public ::testing::Test {
 protected:
  // Being a fixture member, the folder outlives the endpoints that are local to a test body.
  TempRoot root;
};

}  // namespace

TEST(WinMsgWire, HeaderChecksAndReplies) {
  win::WireMessage m;
  m.message = win::WM_COPYDATA;
  m.dwData = 13;
  m.sender = "RemoteGate";
  m.data.resize(54);
  auto bytes = win::EncodeMessage(m);
  ASSERT_EQ(bytes.size(), 48u + 10 + 54);
  win::tagWINMSG_HEADER good;
  std::memcpy(&good, bytes.data(), sizeof good);
  EXPECT_EQ(win::CheckHeader(good), "");

  struct Case {
    const char* what;
    void (*spoil)(win::tagWINMSG_HEADER&);
  } cases[] = {
      {"magic", [](win::tagWINMSG_HEADER& h) { h.magic ^= 1; }},
      {"version", [](win::tagWINMSG_HEADER& h) { h.version = 2; }},
      {"kind", [](win::tagWINMSG_HEADER& h) { h.kind = 3; }},
      {"reserved", [](win::tagWINMSG_HEADER& h) { h.reserved = 1; }},
      {"sender", [](win::tagWINMSG_HEADER& h) { h.senderLength = win::kMaxSenderName + 1; }},
      {"data", [](win::tagWINMSG_HEADER& h) { h.dataLength = win::kMaxCopyData + 1; }},
  };
  // Each case spoils a fresh copy of the good header, so only the named field can be the reason
  // for the rejection.
  for (const auto& c : cases) {
    auto h = good;
    c.spoil(h);
    EXPECT_NE(win::CheckHeader(h), "") << c.what;
  }

  auto reply = win::DecodeReply(win::EncodeReply({win::ReplyStatus::Handled, -5}));
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->result, -5);
  EXPECT_FALSE(win::DecodeReply(std::span(bytes).first(16)));
}

// Keys become file names: letters are lowered, and a slash or a leading dot is percent-escaped, so
// a title can neither leave the folder nor make a hidden file. An empty or overlong title gives an
// empty key, which Endpoint reports as BadTitle.
TEST(WinMsgWire, TitlesBecomeSafeFileNames) {
  struct Case {
    std::string title, key;
  } cases[] = {
      {"DVR", "dvr"},
      {"Dvr", "dvr"},
      {"DVR Replay", "dvr replay"},
      {"a/b", "a%2Fb"},
      {"..", "%2E."},
      {".hidden", "%2Ehidden"},
      {"", ""},
      {std::string(win::kMaxTitleLength + 1, 'x'), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(win::winmsg::EndpointKey(c.title), c.key) << c.title;
}

TEST_F(WinMsg, FindsLiveEndpointsWithoutRegardToCase) {
  EXPECT_FALSE(win::FindWindow("DVR"));
  {
    Endpoint dvr("DVR", [](const Message&) { return 0; });
    ASSERT_TRUE(dvr.IsValid());
    EXPECT_TRUE(win::FindWindow("Dvr"));
    EXPECT_EQ(win::GetWindowProcessId("dvr"), ::getpid());
    // The lock belongs to the open file, not to the process, so a second endpoint with the same
    // key "dvr" is turned away even within one program.
    Endpoint twin("dvr", [](const Message&) { return 0; });
    EXPECT_EQ(twin.error(), Endpoint::Error::TitleInUse);
    auto list = win::ListWindows();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].title, "DVR");
    struct stat st;
    ASSERT_EQ(::stat((root.path() / "run/winmsg").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
  }
  EXPECT_FALSE(win::FindWindow("DVR"));
  EXPECT_EQ(win::SendMessage("DVR", 0x400, 0, 0).status, SendStatus::NoWindow);
}

TEST_F(WinMsg, StaleSocketOfKilledProgramDoesNotCount) {
  ChildProcess child(IdleRemoteGate);
  ASSERT_TRUE(WaitUntil([] { return win::FindWindow("RemoteGate"); }));
  Endpoint taken("RemoteGate", [](const Message&) { return 0; });
  EXPECT_EQ(taken.error(), Endpoint::Error::TitleInUse);

  // The killed child runs no ~Endpoint, so its socket file stays behind, but the kernel drops its
  // lock on the title.
  child.Kill();
  EXPECT_TRUE(fs::exists(root.path() / "run/winmsg/remotegate.sock"));
  EXPECT_FALSE(win::FindWindow("RemoteGate"));
  EXPECT_TRUE(win::ListWindows().empty());
  // Registration takes the free lock and unlinks the leftover socket file first, as bind fails on
  // an existing path. The failed endpoint above is still in scope, but it holds no lock.
  Endpoint again("RemoteGate", [](const Message&) { return 0; });
  EXPECT_TRUE(again.IsValid());
  EXPECT_TRUE(win::FindWindow("remotegate"));
}

TEST_F(WinMsg, RecordArrivesOnceWithSenderAndReturnsHandlersResult) {
  ChildProcess child([] {
    // This endpoint gives the child its default sender name, so the send below needs no
    // SendOptions.
    Endpoint gate("RemoteGate", [](const Message&) { return 0; });
    if (!WaitUntil([] { return win::FindWindow("Dvr"); })) return 2;
    auto record = RemoteCommand();
    auto reply = win::SendCopyData("Dvr", 13, record);
    return reply.ok() && reply.result == 4242 ? 0 : 3;
  });
  std::vector<Message> got;
  bool fromRemoteGate = false;
  Endpoint dvr("DVR", [&](const Message& m) {
    got.push_back(m);
    // Asked inside the handler because the check needs a live "RemoteGate": once answered, the
    // child may end and take that endpoint with it.
    fromRemoteGate = win::IsFromWindow(m, "RemoteGate");  // while the sender waits
    return 4242;
  });
  ASSERT_TRUE(dvr.IsValid());
  EXPECT_EQ(ServeUntilExit(dvr, child), 0);
  EXPECT_TRUE(fromRemoteGate);

  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].message, win::WM_COPYDATA);
  EXPECT_EQ(got[0].dwData, 13u);
  auto record = RemoteCommand();
  ASSERT_EQ(got[0].data.size(), 54u);
  EXPECT_EQ(std::memcmp(got[0].data.data(), record.data(), 54), 0);
  EXPECT_EQ(got[0].sender, "RemoteGate");
  EXPECT_EQ(got[0].senderPid, child.pid());
  EXPECT_FALSE(got[0].posted);
}

TEST_F(WinMsg, PostsDoNotWaitAndEverythingArrivesInOrder) {
  // Made before the child so that both processes share it. The parent dispatches nothing until the
  // byte arrives, which proves that the posts returned without a handler having run.
  int posted[2];
  ASSERT_EQ(::pipe(posted), 0);
  ChildProcess child([&] {
    if (!WaitUntil([] { return win::FindWindow("DVR"); })) return 2;
    win::SendOptions from{.timeoutMs = 5000, .sender = "RemoteGate"};
    // Nobody dispatches until the pipe says so: each post must come back.
    for (int i = 0; i < 5; ++i)
      if (!win::PostMessage("DVR", WM_CHANNEL_COMMAND, i, 6, from).ok()) return 3;
    if (win::PostMessage("DVR", win::WM_COPYDATA, 0, 0, from).ok()) return 4;
    if (::write(posted[1], "p", 1) != 1) return 5;
    // This send is queued behind the five posts, so its result of 1 comes only after they have
    // been handled.
    if (win::SendMessage("DVR", WM_CHANNEL_COMMAND, 5, 7, from).result != 1) return 6;
    return 0;
  });
  std::vector<Message> got;
  Endpoint dvr("DVR", [&](const Message& m) {
    got.push_back(m);
    return 1;
  });
  pollfd p{posted[0], POLLIN, 0};
  ASSERT_EQ(::poll(&p, 1, 5000), 1) << "the posts waited for the receiver";
  EXPECT_EQ(ServeUntilExit(dvr, child), 0);
  ::close(posted[0]);
  ::close(posted[1]);
  // Five posts and one send; the WM_COPYDATA post that failed must not show up here.
  ASSERT_EQ(got.size(), 6u);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(got[i].wParam, static_cast<win::WPARAM>(i));
    EXPECT_EQ(got[i].lParam, i < 5 ? 6 : 7);
    EXPECT_EQ(got[i].posted, i < 5);
    EXPECT_EQ(got[i].sender, "RemoteGate");
  }
}

TEST_F(WinMsg, SendToEndpointThatNeverAnswersTimesOut) {
  ChildProcess child(IdleRemoteGate);
  ASSERT_TRUE(WaitUntil([] { return win::FindWindow("RemoteGate"); }));
  auto start = std::chrono::steady_clock::now();
  auto reply = win::SendMessage("RemoteGate", 0x600, 0, 0, {.timeoutMs = 300, .sender = {}});
  auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(reply.status, SendStatus::Timeout);
  EXPECT_EQ(reply.result, 0);
  // The lower bound shows that the send did not give up early. The upper one equals the default
  // time-out, so it shows that the 300 ms given here were used instead.
  EXPECT_GE(elapsed, std::chrono::milliseconds(300));
  EXPECT_LT(elapsed, std::chrono::seconds(5));
}

TEST_F(WinMsg, CrossingSendsBothComplete) {
  // Both send first and only then run a loop: each send can complete only
  // because the other side serves it while waiting in its own send.
  ChildProcess child([] {
    bool served = false;
    Endpoint gate("RemoteGate", [&](const Message& m) {
      served = true;
      return m.sender == "DVR" ? 20 : -1;
    });
    if (!WaitUntil([] { return win::FindWindow("DVR"); })) return 2;
    auto reply = win::SendCopyData("Dvr", 11, std::as_bytes(std::span("10.0.0.1", 8)));
    // The child's own send may finish before the parent's message has arrived, so it serves up to
    // 500 rounds of 10 ms, about 5 seconds, before ending.
    for (int i = 0; i < 500 && !served; ++i) gate.WaitAndDispatch(10);
    return reply.ok() && reply.result == 10 && served ? 0 : 3;
  });
  Endpoint dvr("DVR", [](const Message& m) { return m.sender == "RemoteGate" ? 10 : -1; });
  ASSERT_TRUE(WaitUntil([] { return win::FindWindow("RemoteGate"); }));
  auto event = std::array<std::byte, 64>{};
  auto reply = win::SendCopyData("RemoteGate", 10, event, {.timeoutMs = 3000, .sender = {}});
  EXPECT_EQ(reply.status, SendStatus::Ok);
  EXPECT_EQ(reply.result, 20);
  EXPECT_EQ(ServeUntilExit(dvr, child), 0);
}

TEST_F(WinMsg, SendToOwnEndpointWithinBoundsAndClaimedNames) {
  // Starts as true, so the final check for false also proves that the handler saw the "Collector"
  // message.
  bool claimVerified = true;
  Endpoint self("Notifier", [&](const Message& m) {
    if (m.sender == "Collector") claimVerified = win::IsFromWindow(m, "Collector");
    return static_cast<win::LRESULT>(m.message == win::WM_COPYDATA ? m.data.size() : m.lParam + 1);
  });
  // The owner thread sends to itself: the handler runs inside this call, because a waiting send
  // serves the thread's own endpoints. It answers lParam + 1, here 42.
  EXPECT_EQ(win::SendMessage("NOTIFIER", 0x400, 0, 41).result, 42);

  std::vector<std::byte> largest(win::kMaxCopyData);
  EXPECT_EQ(win::SendCopyData("Notifier", 1, largest).result,
            static_cast<win::LRESULT>(win::kMaxCopyData));
  // One byte over kMaxCopyData, the first size that is not sent.
  largest.push_back(std::byte{0});
  EXPECT_EQ(win::SendCopyData("Notifier", 1, largest).status, SendStatus::Failed);

  // A name is only a claim: no endpoint "Collector" belongs to the sender.
  EXPECT_TRUE(win::SendMessage("Notifier", 0x400, 0, 0, {.timeoutMs = 1000, .sender = "Collector"}).ok());
  EXPECT_FALSE(claimVerified);
}

TEST_F(WinMsg, EndpointThatGoesAwayFailsItsWaitingSenders) {
  auto gone = std::make_unique<Endpoint>("Collector", [](const Message&) { return 1; });
  win::SendReply reply;
  std::thread sender([&] { reply = win::SendMessage("Collector", 0x400, 0, 0); });
  // The wake descriptor turns readable when the message enters the queue, so the endpoint is
  // destroyed with a sender surely waiting.
  pollfd queued{gone->WakeFd(), POLLIN, 0};
  ASSERT_EQ(::poll(&queued, 1, 5000), 1);  // queued, and never dispatched
  // Clearing the queue closes the connection kept for the reply, which ends the sender's wait.
  gone.reset();
  sender.join();
  EXPECT_EQ(reply.status, SendStatus::Failed);

  // A handler may destroy its own endpoint and still answer its sender.
  std::unique_ptr<Endpoint> closing;
  // DispatchPending holds its own reference to the endpoint's state and the reply connection, so
  // the 7 is still delivered after reset. The loop below then sees a null pointer and stops.
  closing = std::make_unique<Endpoint>("Collector", [&](const Message&) {
    closing.reset();
    return 7;
  });
  std::thread closer([&] { reply = win::SendMessage("Collector", win::WM_CLOSE, 0, 0); });
  WaitUntil([&] {
    if (closing) closing->WaitAndDispatch(10);
    return !closing;
  });
  closer.join();
  EXPECT_EQ(reply.result, 7);
  EXPECT_FALSE(win::FindWindow("Collector"));
}

TEST(WinMsgFolder, LongSystemFolderPathsStillWork) {
  TempRoot base;
  fs::path deep = base.path() / std::string(60, 'a') / std::string(60, 'b');
  fs::create_directories(deep);
  ::setenv("DVR_ROOT", deep.c_str(), 1);
  // TempRoot reset the cache for its own folder; after DVR_ROOT changes, it must be reset again
  // for the deeper folder to count.
  win::ResetPathCache();
  // Makes sure the path really exceeds what a socket address can hold (108 bytes on Linux);
  // otherwise the test would prove nothing.
  ASSERT_GT((deep / "run/winmsg/dvr replay.sock").string().size(), sizeof(sockaddr_un::sun_path));
  Endpoint replay("DVR Replay", [](const Message& m) { return static_cast<win::LRESULT>(m.data.size()); });
  ASSERT_TRUE(replay.IsValid());
  EXPECT_TRUE(win::FindWindow("dvr replay"));
  EXPECT_EQ(win::SendCopyData("DVR Replay", 0, std::as_bytes(std::span("2024030710000005", 16))).result, 16);
}

TEST_F(WinMsg, QueueOfAnOwnerThatDoesNotDispatchIsBounded) {
  Endpoint busy("DVR", [](const Message&) { return 1; });
  // Fills the queue exactly to the receiver's limit of 10000 messages.
  for (int i = 0; i < 10000; ++i) ASSERT_TRUE(win::PostMessage("DVR", 0x7FF, i, 6).ok());
  win::SendReply overflow;
  // Sent from another thread because the owner would serve its own endpoint while waiting and so
  // drain the full queue.
  std::thread sender([&] { overflow = win::SendMessage("DVR", 0x7FF, 0, 9); });
  sender.join();  // rejected without waiting for the owner
  EXPECT_EQ(overflow.status, SendStatus::Failed);
  EXPECT_EQ(busy.DispatchPending(), 10000u);
  EXPECT_EQ(win::SendMessage("DVR", 0x7FF, 0, 9).result, 1);
}

TEST_F(WinMsg, MalformedMessagesAreRejectedBeforeTheHandler) {
  int calls = 0;
  Endpoint dvr("DVR", [&](const Message&) { return ++calls; });
  // Writes a bare header straight to the socket, past the checks of the send functions, and
  // returns the status answered. The 3-second read allows for the receiver waiting up to 1 second
  // for missing bytes before it rejects.
  auto rawSend = [&](win::tagWINMSG_HEADER header) {
    auto c = win::winmsg::ConnectEndpoint("DVR", win::winmsg::DeadlineAfter(1000));
    EXPECT_EQ(c.status, SendStatus::Ok);
    auto bytes = std::as_bytes(std::span(&header, 1));
    win::winmsg::WriteAll(c.fd.get(), bytes, win::winmsg::DeadlineAfter(1000));
    win::tagWINMSG_REPLY reply{};
    win::winmsg::ReadExact(c.fd.get(), std::as_writable_bytes(std::span(&reply, 1)),
                           win::winmsg::DeadlineAfter(3000));
    return reply.status;
  };
  win::tagWINMSG_HEADER header{};
  header.magic = win::kWinMsgMagic;
  header.version = win::kWinMsgVersion;
  header.kind = 1;
  // Above kMaxCopyData, so the header check fails before a buffer of that size is made.
  header.dataLength = 0xFFFFFFFF;
  EXPECT_EQ(rawSend(header), static_cast<uint32_t>(win::ReplyStatus::Rejected));
  header.dataLength = 100;  // announced, never written
  EXPECT_EQ(rawSend(header), static_cast<uint32_t>(win::ReplyStatus::Rejected));
  dvr.DispatchPending();
  EXPECT_EQ(calls, 0);
}

TEST_F(WinMsg, ConnectionFromAnotherUserIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as a second user";
  constexpr uid_t kOther = 65534;
  // Open the way to the socket, so that only the peer check stands between.
  ChildProcess child([&] {
    // Waits while still root, since the parent creates the endpoint only after starting this
    // child.
    if (!WaitUntil([] { return win::FindWindow("DVR"); })) return 2;
    fs::path socket = root.path() / "run/winmsg/dvr.sock";
    for (const fs::path& p : {root.path(), root.path() / "run", root.path() / "run/winmsg"})
      ::chmod(p.c_str(), 0711);
    ::chmod(socket.c_str(), 0777);
    // The group goes first: after setuid the process may no longer change it.
    if (::setgid(kOther) != 0 || ::setuid(kOther) != 0) return 3;

    // Our own side refuses a folder that is not ours.
    if (win::SendMessage("DVR", 0x400, 0, 0).status != SendStatus::Refused) return 4;
    // A raw client gets through the folder but not past the peer check.
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address was zeroed and the last byte is left alone, so the path stays terminated.
    std::strncpy(address.sun_path, socket.c_str(), sizeof address.sun_path - 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return 5;
    win::WireMessage m;
    m.message = 0x7FA;
    auto bytes = win::EncodeMessage(m);
    // The server may have refused and closed already: no SIGPIPE for that.
    [[maybe_unused]] auto w = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    win::tagWINMSG_REPLY reply{};
    if (::recv(fd, &reply, sizeof reply, MSG_WAITALL) != sizeof reply) return 6;
    return reply.status == static_cast<uint32_t>(win::ReplyStatus::Refused) ? 0 : 7;
  });
  int calls = 0;
  Endpoint dvr("DVR", [&](const Message&) { return ++calls; });
  EXPECT_EQ(ServeUntilExit(dvr, child), 0);
  // The refused connection must never have reached the queue, although the parent was dispatching
  // all along.
  EXPECT_EQ(calls, 0);
}
