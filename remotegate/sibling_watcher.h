#pragma once
// Watches the two programs whose starts and ends the central stations hear
// of: the playback program and the settings program. After a first wait it
// reports the state code 2 once, then looks for both every period and
// reports each change: Replay 6 (seen) and 7 (gone), Configurator 4 and 5.
// Reports come on the watcher's own thread; Stop joins it.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace rgate {

class CSiblingWatcher {
 public:
  using Report = std::function<void(int code)>;
  // Which of the named programs run, one answer a name (tests put their
  // own in).
  using AreRunning = std::function<std::vector<bool>(const std::vector<std::string>& names)>;

  struct Options {
    std::chrono::milliseconds firstWait{5000};
    std::chrono::milliseconds period{2000};
    AreRunning areRunning;  // empty: one walk of the process table a scan
  };

  CSiblingWatcher(Report report, Options options);
  ~CSiblingWatcher();
  CSiblingWatcher(const CSiblingWatcher&) = delete;
  CSiblingWatcher& operator=(const CSiblingWatcher&) = delete;

  void Start();
  void Stop();

 private:
  struct Watched {
    std::string name;
    int seenCode;
    int goneCode;
    bool seen = false;
  };
  void Work();
  // False when told to stop during the wait.
  bool Wait(std::chrono::milliseconds period);
  void Scan();

  Report report_;
  Options options_;
  std::vector<Watched> watched_;
  std::vector<std::string> names_;  // of watched_, in order
  std::mutex mutex_;
  std::condition_variable stopped_;
  bool stop_ = false;
  std::thread worker_;
};

}  // namespace rgate
