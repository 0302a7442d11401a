#include "platform/winqt/qt_endpoint.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <thread>

#include "platform/win/tests/temp_root.h"

TEST(QtEndpoint, EventLoopDeliversMessagesOnItsThreadInOrder) {
  TempRoot root;
  int argc = 1;
  char name[] = "qt_endpoint_test";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);

  std::vector<win::WPARAM> seen;
  bool onLoopThread = true;
  const auto loopThread = std::this_thread::get_id();
  winqt::QtEndpoint dvr("DVR", [&](const win::Message& m) {
    onLoopThread = onLoopThread && std::this_thread::get_id() == loopThread;
    seen.push_back(m.wParam);
    return static_cast<win::LRESULT>(m.wParam * 10);
  });
  ASSERT_TRUE(dvr.IsValid());

  win::SendReply last;
  std::thread sender([&] {
    for (int i = 0; i < 3; ++i) win::PostMessage("Dvr", 0x7FF, i, 0);
    last = win::SendMessage("Dvr", 0x7FF, 3, 0);
    QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
  });
  QTimer::singleShot(5000, &app, &QCoreApplication::quit);
  app.exec();
  sender.join();

  EXPECT_EQ(seen, (std::vector<win::WPARAM>{0, 1, 2, 3}));
  EXPECT_TRUE(onLoopThread);
  EXPECT_EQ(last.result, 30);
}
