#pragma once
// The notifier's hidden main frame, titled "Notifier": it takes the
// recorder's phone and mail jobs into their queues, runs the phone and the
// mail thread that work them off, and shows in the notification area that
// it runs ("Running ...", "Closing ..." with Exit in its menu). Closing
// stops both threads, waiting up to 5 minutes for a call and 10 s for a
// mail while it keeps serving messages.

#include <QCloseEvent>
#include <memory>
#include <string>

#include "common/shell/hidden_frame.h"

namespace notifier {

class CNotifierWorkers;

class CNotifierMainFrame : public shell::CHiddenFrame {
 public:
  static constexpr int kIconRunning = 130;
  static constexpr int kIconClosing = 132;
  static constexpr int kPhoneJoinMs = 300000;
  static constexpr int kMailJoinMs = 10000;

  CNotifierMainFrame();
  ~CNotifierMainFrame() override;

  // Starts the threads; false when the title is taken.
  bool Create();

 protected:
  win::LRESULT OnMessage(const win::Message& message) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void SetTray(int icon, const std::string& tip);
  void StopWorkers();

  std::shared_ptr<CNotifierWorkers> workers_;
  bool closing_ = false;
};

}  // namespace notifier
