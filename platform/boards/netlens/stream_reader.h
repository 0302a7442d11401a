#pragma once
// StreamReader: one network camera's reading thread. It opens the source
// with libavformat, decodes its video with libavcodec (one thread), turns
// each picture into BGR24 (bottom row first) and hands it on, paced by the stream's time
// stamps (a file is decoded ahead, a few pictures at a time, and each handed
// on at its time); a source that ends or fails is opened again after a wait that
// starts at 250 ms and doubles up to the camera's longest wait. Each change
// of the connection state is handed on too. Stop ends the thread (a read
// under way is interrupted) and returns once it has ended: nothing is handed
// on after that.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace netlens {

// A path or file: URL, read ahead of its time stamps.
bool IsFileSource(std::string_view url);

class StreamReader {
 public:
  // How far a file is decoded ahead: this many pictures, and no more bytes
  // than this (a large picture is decoded one at a time).
  static constexpr size_t kAheadPictures = 8;
  static constexpr size_t kAheadBytes = size_t{8} << 20;

  // picture null and size 0: a state change only.
  using Sink = std::function<void(const uint8_t* picture, int size, int width, int height,
                                  int state)>;

  StreamReader(std::string url, int longestWaitMs, Sink sink);
  ~StreamReader();
  StreamReader(const StreamReader&) = delete;
  StreamReader& operator=(const StreamReader&) = delete;

  void Start();
  void Stop();

 private:
  void Run();
  // One connection: true when the source opened.
  bool ReadOnce();
  void SetState(int state);
  // Waits up to ms; false when stopped meanwhile.
  bool Wait(int ms);

  std::string url_;
  int longestWaitMs_;
  Sink sink_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::condition_variable wake_;
  int state_ = 0;
};

}  // namespace netlens
