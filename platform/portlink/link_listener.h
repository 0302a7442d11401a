#pragma once
// The recorder's end of the text link: a TCP listener on the loopback
// address. Each connection first proves the link key (within 5 s; at most 16
// connections at a time), then sends show messages; every show is turned into
// text-link records and handed to the handler once, in the order it arrived,
// on the listener's own thread. The record is valid during the call only.

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/portlink/text_link_record.h"

namespace portlink {

class LinkListener {
 public:
  using Handler = std::function<void(const tagTEXT_LINK_RECORD& record, size_t size)>;

  // Null when the port is outside 1..65535 or cannot be listened on.
  static std::unique_ptr<LinkListener> Start(int port, Handler handler);
  ~LinkListener();
  LinkListener(const LinkListener&) = delete;
  LinkListener& operator=(const LinkListener&) = delete;

 private:
  LinkListener(int port, int listenFd, int wakeFd, std::string key, Handler handler);
  void Run();

  int port_;
  int listenFd_;
  int wakeFd_;
  std::string key_;
  Handler handler_;
  std::thread thread_;
};

}  // namespace portlink
