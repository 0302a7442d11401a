#pragma once
// A pseudo-terminal standing in for a serial device: the test holds the
// master side, the port under test opens the slave's name.

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <string>

class PtyPair {
 public:
  PtyPair() {
    char name[128] = {};
    if (::openpty(&master_, &slave_, name, nullptr, nullptr) == 0) name_ = name;
    // The slave is opened again by the port; this handle only keeps the
    // terminal alive until then.
  }
  ~PtyPair() {
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
  }
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  int master() const { return master_; }
  const std::string& slaveName() const { return name_; }
  void Send(const std::string& bytes) const {
    if (::write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {}
  }

 private:
  int master_ = -1, slave_ = -1;
  std::string name_;
};
