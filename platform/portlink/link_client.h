#pragma once
// The capture program's end of the text link: a connection to the recorder's
// listener that carries show messages. A connection that broke (the recorder
// restarted) is made again once when the next text is sent. Each text is
// confirmed by the recorder before PTL_SendShow returns.

#include <memory>
#include <string>
#include <string_view>

#include "platform/portlink/show_record.h"

namespace portlink {

class LinkClient {
 public:
  // Null when nobody listens there or the link key cannot be read.
  static std::unique_ptr<LinkClient> Connect(const std::string& host, int port);
  ~LinkClient();
  LinkClient(const LinkClient&) = delete;
  LinkClient& operator=(const LinkClient&) = delete;

  // True when the whole message went out.
  bool Send(const ShowRecord& show);
  // A whole record with its data (false when it does not fit, see RecordFits).
  bool SendRecord(std::string_view record);

 private:
  LinkClient(std::string host, int port, int fd) : host_(std::move(host)), port_(port), fd_(fd) {}
  static int Open(const std::string& host, int port);
  bool SendBytes(const std::string& bytes);

  std::string host_;
  int port_;
  int fd_;
};

}  // namespace portlink
