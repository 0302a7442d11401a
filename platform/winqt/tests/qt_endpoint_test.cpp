/*
 * Runs a real endpoint under a Qt event loop and sends to it from worker threads. The first test
 * checks order, thread, result and sender name; the second checks that a handler running its own
 * loop does not block later messages. Workers end the main loop with a queued quit, and timers end
 * it if they never get that far.
 */
#include "platform/winqt/qt_endpoint.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <thread>

#include "platform/win/tests/temp_root.h"

TEST(QtEndpoint, EventLoopDeliversMessagesOnItsThreadInOrder) {
  TempRoot root;
  int argc = 1;
  char name[] = "qt_endpoint_test";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);

  std::vector<win::WPARAM> seen;
  std::vector<std::string> senders;
  bool onLoopThread = true;
  const auto loopThread = std::this_thread::get_id();
  winqt::QtEndpoint dvr("DVR", [&](const win::Message& m) {
    onLoopThread = onLoopThread && std::this_thread::get_id() == loopThread;
    seen.push_back(m.wParam);
    senders.push_back(m.sender);
    return static_cast<win::LRESULT>(m.wParam * 10);
  });
  ASSERT_TRUE(dvr.IsValid());

  win::SendReply last;
  std::thread sender([&] {
    // The posts do not wait for the handler. The send that follows does, so when it returns with 3
    // * 10 = 30 the three posts should have been served as well.
    for (int i = 0; i < 3; ++i) win::PostMessage("Dvr", 0x7FF, i, 0);
    last = win::SendMessage("Dvr", 0x7FF, 3, 0);
    // Queued, so that quit runs on the application's thread and not on this worker.
    QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
  });
  QTimer::singleShot(5000, &app, &QCoreApplication::quit);
  app.exec();
  sender.join();

  EXPECT_EQ(seen, (std::vector<win::WPARAM>{0, 1, 2, 3}));
  EXPECT_TRUE(onLoopThread);
  EXPECT_EQ(last.result, 30);
  // A worker sends on behalf of its program's window.
  EXPECT_EQ(senders, std::vector<std::string>(4, "DVR"));
}

TEST(QtEndpoint, NestedLoopInsideAHandlerKeepsDelivering) {
  TempRoot root;
  int argc = 1;
  char name[] = "qt_endpoint_test";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);

  std::atomic<bool> inFirst = false;
  bool secondServed = false;
  winqt::QtEndpoint dvr("DVR", [&](const win::Message& m) -> win::LRESULT {
    if (m.wParam == 2) {
      secondServed = true;
      return 2;
    }
    inFirst = true;
    QEventLoop nested;  // as a modal dialog opened by the handler would run
    QTimer poll;
    // Polls a flag because the second message is served by the same thread, inside the nested
    // loop.
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (secondServed) nested.quit();
    });
    poll.start(1);
    QTimer::singleShot(3000, &nested, &QEventLoop::quit);
    nested.exec();
    // Gives 1 only if the second message was served while this first call was still running.
    return secondServed ? 1 : 0;
  });

  win::SendReply first, second;
  std::thread a([&] { first = win::SendMessage("DVR", 0x400, 1, 0); });
  std::thread b([&] {
    while (!inFirst) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Sent only once the first handler has begun, so it has to be delivered through the nested
    // loop.
    second = win::SendMessage("DVR", 0x400, 2, 0);
    QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
  });
  QTimer::singleShot(5000, &app, &QCoreApplication::quit);
  app.exec();
  a.join();
  b.join();
  EXPECT_EQ(first.result, 1);
  EXPECT_EQ(second.result, 2);
}
