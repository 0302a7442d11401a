#pragma once
// A stand-in for the recorder's window in the server's tests.

#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/winmsg.h"
#include "remotegate/tests/server_fixture.h"

namespace rgate::testing {

// A stand-in for the recorder: the window "DVR", served on its own thread,
// that keeps what it gets.
class FakeRecorder {
 public:
  struct Record {
    uint32_t kind;
    std::string text;
  };
  struct Posted {
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
    bool operator==(const Posted&) const = default;
  };

  FakeRecorder() {
    std::promise<bool> made;
    thread_ = std::thread([this, &made] {
      win::Endpoint window("DVR", [this](const win::Message& m) {
        std::lock_guard lock(mutex_);
        if (m.message == win::WM_COPYDATA)
          records_.push_back({static_cast<uint32_t>(m.dwData),
                              std::string(reinterpret_cast<const char*>(m.data.data()),
                                          m.data.size())});
        else
          posted_.push_back({m.message, m.wParam, m.lParam});
        return win::LRESULT{0};
      });
      made.set_value(window.IsValid());
      while (!stop_) window.WaitAndDispatch(20);
    });
    valid_ = made.get_future().get();
  }
  ~FakeRecorder() {
    stop_ = true;
    thread_.join();
  }
  bool valid() const { return valid_; }
  std::vector<std::string> Texts(uint32_t kind) {
    std::lock_guard lock(mutex_);
    std::vector<std::string> texts;
    for (const Record& r : records_)
      if (r.kind == kind) texts.push_back(r.text);
    return texts;
  }
  std::vector<Posted> Posts() {
    std::lock_guard lock(mutex_);
    return posted_;
  }
  // Pumps the test thread until a record of `kind` arrives that `wanted`
  // takes, counting only records after the first `skip` of that kind.
  bool WaitFor(uint32_t kind, const std::function<bool(const std::string&)>& wanted,
               size_t skip = 0) {
    return PumpUntil([&] {
      auto texts = Texts(kind);
      for (size_t i = skip; i < texts.size(); ++i)
        if (wanted(texts[i])) return true;
      return false;
    });
  }

 private:
  std::thread thread_;
  std::atomic<bool> stop_ = false;
  bool valid_ = false;
  std::mutex mutex_;
  std::vector<Record> records_;
  std::vector<Posted> posted_;
};

}  // namespace rgate::testing
