#pragma once
// The central-station client: every report goes to every used station over a
// connection of its own (a non-blocking connect, the one record, 10 ms, the
// close). It lives on the thread that builds it (the frame's window thread),
// whose event loop drives the connections; the reports may be made from any
// thread and are carried out there in their order, each stamped with the
// time it was made. A station that cannot be reached loses the report;
// nothing is retried.

#include <QObject>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "remotegate/cms_records.h"
#include "remotegate/cms_settings.h"

class QSocketNotifier;

namespace rgate {

class CCmsClient : public QObject {
 public:
  using Log = std::function<void(const std::string& line)>;
  // The pending error of a connect that ended, as SO_ERROR gives it (tests
  // put their own errors in).
  using ConnectResult = std::function<int(int fd)>;

  struct Options {
    CmsSettings settings;
    std::string localAddress;  // used when the settings carry none
    std::string serial;
    Log log;
    ConnectResult connectResult;  // empty: SO_ERROR
  };

  explicit CCmsClient(Options options);
  ~CCmsClient() override;

  bool IsEnabled() const { return options_.settings.enabled; }
  // 0 when disabled; else every station read, used or not.
  int StationCount() const;
  bool IsRunning() const { return running_; }

  // kind kVideoLoss or kMotion with the cameras' mask.
  void ReportVideoEvent(CmsReport kind, uint32_t value);
  void ReportSensor(uint32_t source, uint32_t sensorBit);
  void ReportRelay(uint32_t first, uint32_t second);
  // Only while running.
  void ReportDisk(uint32_t volume, uint32_t driveIndex);
  // Code 3 (the server ends) stops the running state before it is sent.
  void ReportDvrState(uint8_t code);
  // The collector's 1,316-byte record; its own time goes into the record.
  void ReportPos(const std::string& record);

  // Runs the thread's events until no connection is left or timeoutMs has
  // passed; true when none is left. On the client's own thread.
  bool WaitIdle(int timeoutMs);
  // Reports sent whole and those a station lost, so far.
  int SentCount() const { return sent_; }
  int FailedCount() const { return failed_; }

 private:
  struct Connection;
  void Report(std::string record);
  void Send(const std::string& record);
  void Open(const CmsStation& station, const std::string& record);
  void OnWritable(int fd);
  void Finish(int fd, bool sent);
  void Say(const std::string& line) const;
  CmsStamp StampNow() const;

  Options options_;
  std::atomic<bool> running_{true};
  std::map<int, std::unique_ptr<Connection>> connections_;
  std::atomic<int> sent_{0};
  std::atomic<int> failed_{0};
};

// The text of a failed connect's error, as the stations' log has named them.
std::string CmsConnectErrorText(int error);

}  // namespace rgate
