/*
 * Turns events of the machine into station records and delivers them over short-lived TCP
 * connections. A report call builds and stamps its record on the calling thread, then queues it;
 * from there the work runs on the client's own event loop, where Send opens a connection for each
 * used station. OnWritable settles the connect and pushes the bytes, and Finish drops the
 * connection and counts the outcome. The connection map is used on that one thread and so has no
 * lock, while running_ and the counters are atomic because other threads may read them.
 */
#include "remotegate/cms_client.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QSocketNotifier>
#include <QTimer>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace rgate {
namespace {

// What the record waits after its send before the connection is closed.
constexpr int kLingerMs = 10;

bool ResolveIPv4(const std::string& host, in_addr* address) {
  // A dotted address needs no lookup. A host name goes through getaddrinfo, which holds the
  // calling thread until it answers; the first IPv4 result is taken.
  if (inet_pton(AF_INET, host.c_str(), address) == 1) return true;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return false;
  *address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
  freeaddrinfo(found);
  return true;
}

int PendingSocketError(int fd) {
  int error = 0;
  socklen_t length = sizeof error;
  // Reading SO_ERROR also clears it, so the result has to be used from this one call.
  if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return errno;
  return error;
}

}  // namespace

std::string CmsConnectErrorText(int error) {
  switch (error) {
    case EFAULT: return "The lpSockAddrLen argument is incorrect.\n";
    case EINVAL: return "The socket is already bound to an address.\n";
    case EMFILE: return "No more file descriptors are available.\n";
    case ENOTSOCK: return "The descriptor is a file, not a socket.\n";
    case EDESTADDRREQ: return "A destination address is required.\n";
    case EAFNOSUPPORT: return "Addresses in the specified family cannot be used with this socket.\n";
    case EADDRINUSE: return "The specified address is already in use.\n";
    case EADDRNOTAVAIL: return "The specified address is not available from the local machine.\n";
    case ENETUNREACH: return "The network cannot be reached from this host at this time.\n";
    case ENOBUFS: return "No buffer space is available. The socket cannot be connected.\n";
    case EISCONN: return "The socket is already connected.\n";
    case ENOTCONN: return "The socket is not connected.\n";
    case ETIMEDOUT:
      return "The attempt to connect timed out without establishing a connection.\n ";
    case ECONNREFUSED: return "The attempt to connect was forcefully rejected.\n";
    // Codes without a text above, such as EHOSTUNREACH, get the system's wording, with the same
    // line end.
    default: return std::string(std::strerror(error)) + "\n";
  }
}

struct CCmsClient::Connection {
  int fd = -1;
  std::string station;
  std::string record;
  size_t sent = 0;
  bool connected = false;
  std::unique_ptr<QSocketNotifier> writable;
  ~Connection() {
    // The notifier must go before its descriptor is closed, since it may not watch a closed one.
    // After Finish it is already released and this does nothing.
    writable.reset();
    if (fd >= 0) ::close(fd);
  }
};

CCmsClient::CCmsClient(Options options) : options_(std::move(options)) {
  if (options_.settings.localAddress.empty())
    options_.settings.localAddress = options_.localAddress;
}

CCmsClient::~CCmsClient() = default;

int CCmsClient::StationCount() const {
  return options_.settings.enabled ? static_cast<int>(options_.settings.stations.size()) : 0;
}

CmsStamp CCmsClient::StampNow() const {
  return {options_.settings.localAddress, CmsTimeText(win::GetLocalTime()), options_.serial};
}

void CCmsClient::ReportVideoEvent(CmsReport kind, uint32_t value) {
  if (kind != CmsReport::kVideoLoss && kind != CmsReport::kMotion) return;
  Report(BuildCmsRecord(kind, 0, value, StampNow()));
}

void CCmsClient::ReportSensor(uint32_t source, uint32_t sensorBit) {
  // The order turns round here: the sensor bit goes to offset 3 and the source to offset 7.
  Report(BuildCmsRecord(CmsReport::kSensor, sensorBit, source, StampNow()));
}

void CCmsClient::ReportRelay(uint32_t first, uint32_t second) {
  Report(BuildCmsRecord(CmsReport::kRelay, first, second, StampNow()));
}

void CCmsClient::ReportDisk(uint32_t volume, uint32_t driveIndex) {
  // Once state code 3 has been reported, disk reports are dropped, while the other kinds still go
  // out.
  if (!running_) return;
  Report(BuildCmsRecord(CmsReport::kDisk, volume, driveIndex, StampNow()));
}

void CCmsClient::ReportDvrState(uint8_t code) {
  constexpr uint8_t kServerEnds = 3;
  if (code == kServerEnds) running_ = false;
  if (IsEnabled()) Say("dvr status [" + std::to_string(code) + "]");
  Report(BuildCmsRecord(CmsReport::kDvrState, code, 0, StampNow()));
}

void CCmsClient::ReportPos(const std::string& record) {
  CmsStamp stamp = StampNow();
  win::SYSTEMTIME time{};
  // A record too short to hold a time keeps the stamp of this call.
  if (PosRecordTime(record, &time)) stamp.timeText = CmsTimeText(time);
  std::string ex = BuildCmsPosRecord(record, stamp);
  if (!ex.empty()) Report(std::move(ex));
}

void CCmsClient::Report(std::string record) {
  if (!IsEnabled()) return;
  // Queued even when called on the client's own thread, so that reports keep their order and no
  // socket work runs inside the caller. The record moves into the call, and Qt discards the call
  // if the client is destroyed first.
  QMetaObject::invokeMethod(
      this, [this, record = std::move(record)] { Send(record); }, Qt::QueuedConnection);
}

void CCmsClient::Send(const std::string& record) {
  for (const CmsStation& station : options_.settings.stations)
    if (station.IsUsed()) Open(station, record);
}

void CCmsClient::Open(const CmsStation& station, const std::string& record) {
  auto connection = std::make_unique<Connection>();
  connection->station = station.address + ":" + std::to_string(station.port);
  connection->record = record;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(station.port));
  // The cast above keeps 16 bits, so port 65616 would turn into 80; the range check leaves before
  // such a port is used.
  if (station.port > 65535 || !ResolveIPv4(station.address, &to.sin_addr)) {
    Say("Socket Connect Error2:unknown station address " + connection->station);
    ++failed_;
    return;
  }
  connection->fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (connection->fd < 0) {
    Say("Socket Connect Error2:" + CmsConnectErrorText(errno));
    ++failed_;
    return;
  }
  const int result = ::connect(connection->fd, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  // EINPROGRESS is the normal answer of a non-blocking connect; its outcome arrives with the first
  // writable event.
  if (result != 0 && errno != EINPROGRESS) {
    Say("Socket Connect Error2:" + CmsConnectErrorText(errno));
    ++failed_;
    return;
  }
  // A connect that completed at once sends at the first writable event.
  connection->connected = result == 0;
  const int fd = connection->fd;
  connection->writable = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Write);
  QObject::connect(connection->writable.get(), &QSocketNotifier::activated, this,
                   [this, fd] { OnWritable(fd); });
  connections_[fd] = std::move(connection);
}

void CCmsClient::OnWritable(int fd) {
  auto it = connections_.find(fd);
  // The connection may already be finished when an event or the linger timer names its descriptor.
  if (it == connections_.end()) return;
  Connection& c = *it->second;
  if (!c.connected) {
    const int error = options_.connectResult ? options_.connectResult(fd) : PendingSocketError(fd);
    if (error != 0) {
      Say("Socket Connect Error2:" + CmsConnectErrorText(error));
      Finish(fd, false);
      return;
    }
    c.connected = true;
    Say("ServConnect& Send Event");
  }
  // One send may take only part of the record. If 40 of 72 bytes went out, sent is 40 and the next
  // call offers the remaining 32, now or at a later writable event. MSG_NOSIGNAL turns a
  // connection closed by the station into an error here instead of a SIGPIPE that would end the
  // process.
  while (c.sent < c.record.size()) {
    const ssize_t n =
        ::send(fd, c.record.data() + c.sent, c.record.size() - c.sent, MSG_NOSIGNAL);
    if (n > 0) {
      c.sent += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;  // the rest when writable
    Say("CMS send to " + c.station + " failed: " + std::strerror(errno));
    Finish(fd, false);
    return;
  }
  // An idle socket stays writable, so the notifier would fire again and again during the linger.
  c.writable->setEnabled(false);
  QTimer::singleShot(kLingerMs, this, [this, fd] { Finish(fd, true); });
}

// Ends a connection and counts it once: a second call for the same descriptor finds no entry and
// returns before the counters.
void CCmsClient::Finish(int fd, bool sent) {
  auto it = connections_.find(fd);
  if (it == connections_.end()) return;
  it->second->writable->setEnabled(false);
  // The notifier may be the one whose signal runs: it goes after the signal.
  it->second->writable.release()->deleteLater();
  connections_.erase(it);
  if (sent)
    ++sent_;
  else
    ++failed_;
}

bool CCmsClient::WaitIdle(int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  QTimer tick;  // wakes the wait below while no socket has news
  tick.start(kLingerMs);
  for (;;) {
    // Queued reports must become connections before the map is tested; otherwise a report made
    // just before this call would be missed and the client taken for idle.
    QCoreApplication::sendPostedEvents(this);
    if (connections_.empty()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    // This blocks until some event comes. The tick bounds that to about 10 ms, so the deadline is
    // checked even when the sockets are silent.
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
}

void CCmsClient::Say(const std::string& line) const {
  if (options_.log) options_.log(line);
}

}  // namespace rgate
