/*
 * Carries bytes over one non-blocking TCP socket, first plain and, after StartTls, through
 * OpenSSL. Each operation tries its system or TLS call first and sleeps in WaitFor only when that
 * call would block. Connect has to succeed before StartTls, and from then on Send and Receive
 * choose their path by whether ssl_ is set. Failures leave their reason in error_ through Fail,
 * which returns false so that callers can return it directly.
 */
#include "notifier/mail_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace notifier {

namespace {

bool IsNumericAddress(const std::string& host) {
  // The IPv6 structure is large enough to receive either kind of address; only the parse result is
  // used.
  in6_addr any{};
  return ::inet_pton(AF_INET, host.c_str(), &any) == 1 || ::inet_pton(AF_INET6, host.c_str(), &any) == 1;
}

std::string TlsError() {
  // Takes the oldest queued error and clears the others. OpenSSL keeps this queue per thread, and
  // leftovers would distort what SSL_get_error reports for a later call.
  const unsigned long code = ERR_get_error();
  if (code == 0) return "TLS failed";
  char text[256];
  ERR_error_string_n(code, text, sizeof text);
  ERR_clear_error();
  return text;
}

}  // namespace

CMailSocket::~CMailSocket() { Close(); }

void CMailSocket::Close() {
  // The TLS session goes before the descriptor, because SSL_shutdown still writes its closing
  // notice to the socket. Resetting each member makes a repeated Close harmless, which Connect and
  // the destructor rely on.
  if (ssl_ != nullptr) {
    SSL_shutdown(ssl_);
    SSL_free(ssl_);
    ssl_ = nullptr;
  }
  if (context_ != nullptr) {
    SSL_CTX_free(context_);
    context_ = nullptr;
  }
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool CMailSocket::Fail(std::string why) {
  error_ = std::move(why);
  return false;
}

bool CMailSocket::WaitFor(short events, std::chrono::milliseconds timeout) {
  pollfd p{fd_, events, 0};
  int ready;
  // A signal restarts the wait with the full time. A positive result can also mean an error or
  // hang-up on the socket, so true only tells the caller to try its operation again and learn the
  // outcome there.
  do ready = ::poll(&p, 1, static_cast<int>(timeout.count()));
  while (ready < 0 && errno == EINTR);
  if (ready == 0) return Fail("timed out");
  if (ready < 0) return Fail(std::strerror(errno));
  return true;
}

bool CMailSocket::Connect(const std::string& host, int port, std::chrono::milliseconds timeout) {
  Close();
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (const int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found); rc != 0)
    return Fail("cannot resolve " + host + ": " + ::gai_strerror(rc));
  // Tries the resolved addresses in order and keeps the first that connects. The timeout applies
  // to each address: with 10 s and two silent addresses, the loop takes about 20 s.
  for (addrinfo* a = found; a != nullptr; a = a->ai_next) {
    fd_ = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
    if (fd_ < 0) continue;
    if (::connect(fd_, a->ai_addr, a->ai_addrlen) == 0 ||
        (errno == EINPROGRESS && WaitFor(POLLOUT, timeout))) {
      // A socket also turns writable when its connect has failed, so SO_ERROR decides whether the
      // connection really stands.
      int problem = 0;
      socklen_t length = sizeof problem;
      ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &problem, &length);
      if (problem == 0) break;
      error_ = std::strerror(problem);
    } else if (errno != EINPROGRESS) {
      error_ = std::strerror(errno);
    }
    ::close(fd_);
    // Marks this attempt as closed; after the loop, a negative descriptor means that no address
    // worked.
    fd_ = -1;
  }
  ::freeaddrinfo(found);
  if (fd_ < 0) return error_.empty() ? Fail("cannot connect to " + host) : false;
  // An earlier address may have left its error behind although a later one connected.
  error_.clear();
  return true;
}

bool CMailSocket::StartTls(const std::string& host, const TlsPolicy& policy,
                           std::chrono::milliseconds timeout) {
  if (fd_ < 0 || ssl_ != nullptr) return Fail("no plain connection");
  context_ = SSL_CTX_new(TLS_client_method());
  if (context_ == nullptr) return Fail(TlsError());
  SSL_CTX_set_min_proto_version(context_, TLS1_2_VERSION);
  if (policy.verify) {
    // The file's authorities are added to the same store as the system's and do not replace them.
    SSL_CTX_set_default_verify_paths(context_);
    if (!policy.caFile.empty() &&
        SSL_CTX_load_verify_locations(context_, policy.caFile.c_str(), nullptr) != 1)
      return Fail("cannot read " + policy.caFile + ": " + TlsError());
    SSL_CTX_set_verify(context_, SSL_VERIFY_PEER, nullptr);
  }
  ssl_ = SSL_new(context_);
  if (ssl_ == nullptr) return Fail(TlsError());
  SSL_set_fd(ssl_, fd_);
  // Server name indication is defined for host names only, so a numeric address is not sent.
  if (!IsNumericAddress(host)) SSL_set_tlsext_host_name(ssl_, host.c_str());
  if (policy.verify) {
    X509_VERIFY_PARAM* param = SSL_get0_param(ssl_);
    // Certificates list IP addresses apart from DNS names, so each kind of host needs its own
    // check. Without one, a valid certificate issued for some other host would pass.
    if (IsNumericAddress(host))
      X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str());
    else
      X509_VERIFY_PARAM_set1_host(param, host.c_str(), 0);
  }
  // On a non-blocking socket the handshake takes several rounds; each wait gets the full timeout.
  for (;;) {
    const int rc = SSL_connect(ssl_);
    if (rc == 1) return true;
    const int why = SSL_get_error(ssl_, rc);
    if (why == SSL_ERROR_WANT_READ && WaitFor(POLLIN, timeout)) continue;
    if (why == SSL_ERROR_WANT_WRITE && WaitFor(POLLOUT, timeout)) continue;
    const long verified = SSL_get_verify_result(ssl_);
    std::string text = verified != X509_V_OK ? X509_verify_cert_error_string(verified) : TlsError();
    // Dropping the session makes IsTls() false again; the context stays until Close.
    SSL_free(ssl_);
    ssl_ = nullptr;
    return Fail("TLS: " + text);
  }
}

bool CMailSocket::Send(std::string_view bytes) {
  constexpr std::chrono::milliseconds kSendWait{30000};
  while (!bytes.empty()) {
    if (fd_ < 0) return Fail("not connected");
    ssize_t sent;
    if (ssl_ != nullptr) {
      const int rc = SSL_write(ssl_, bytes.data(), static_cast<int>(bytes.size()));
      if (rc <= 0) {
        const int why = SSL_get_error(ssl_, rc);
        // Retrying leaves bytes untouched, as OpenSSL requires the same data again after an
        // unfinished write.
        if (why == SSL_ERROR_WANT_WRITE && WaitFor(POLLOUT, kSendWait)) continue;
        if (why == SSL_ERROR_WANT_READ && WaitFor(POLLIN, kSendWait)) continue;
        return Fail("TLS: " + TlsError());
      }
      sent = rc;
    } else {
      // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE that
      // would end the process.
      sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (sent < 0) {
        if (errno == EINTR) continue;
        if (errno == EAGAIN && WaitFor(POLLOUT, kSendWait)) continue;
        return Fail(std::strerror(errno));
      }
    }
    // A plain send may take only part: of 5000 bytes with 3000 accepted, the next round offers the
    // remaining 2000.
    bytes.remove_prefix(static_cast<size_t>(sent));
  }
  return true;
}

bool CMailSocket::Receive(std::string& out, std::chrono::milliseconds timeout) {
  char buffer[2048];
  for (;;) {
    if (fd_ < 0) return Fail("not connected");
    if (ssl_ != nullptr) {
      // Reading comes before waiting because OpenSSL may already hold decrypted bytes, which poll
      // on the socket cannot see.
      const int rc = SSL_read(ssl_, buffer, sizeof buffer);
      if (rc > 0) {
        out.append(buffer, static_cast<size_t>(rc));
        return true;
      }
      const int why = SSL_get_error(ssl_, rc);
      if (why == SSL_ERROR_WANT_READ) {
        if (!WaitFor(POLLIN, timeout)) return false;
        continue;
      }
      if (why == SSL_ERROR_WANT_WRITE) {
        if (!WaitFor(POLLOUT, timeout)) return false;
        continue;
      }
      // ZERO_RETURN is the peer's orderly end of the TLS session, reported like the end of a plain
      // stream.
      return Fail(why == SSL_ERROR_ZERO_RETURN ? "connection closed" : "TLS: " + TlsError());
    }
    const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
    if (got > 0) {
      out.append(buffer, static_cast<size_t>(got));
      return true;
    }
    if (got == 0) return Fail("connection closed");
    if (errno == EINTR) continue;
    if (errno != EAGAIN) return Fail(std::strerror(errno));
    if (!WaitFor(POLLIN, timeout)) return false;
  }
}

}  // namespace notifier
