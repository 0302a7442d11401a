// The entries of Swivel.so: one protocol of the table and one camera
// address at a time, with or without a serial line behind them.

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/ptz/com_ports.h"
#include "platform/ptz/ptz_protocols.h"
#include "platform/ptz/serial_line.h"
#include "platform/ptz/swivel_abi.h"
#include "platform/win/paths.h"

namespace {

// The one state behind all entries, guarded by mutex. A null protocol means nothing is open; a
// protocol with a closed line means commands can be built but not sent.
struct SwivelState {
  std::mutex mutex;
  const ptz::ProtocolInfo* protocol = nullptr;
  int address = 1;
  ptz::SerialLine line;
  void* parent = nullptr;
};

SwivelState& State() {
  static SwivelState state;
  return state;
}

// Checks the requested address as well as the protocol, since Pelco-D sends it as one byte with
// 1-255 valid.
bool Opened(const SwivelState& s, int protocol, int address) {
  return s.protocol != nullptr && s.protocol->id == protocol && address >= 1 && address <= 255;
}

// Takes the table field as a member pointer, so the five capability entries share the locking and
// the null check; with nothing open the answer is 0.
int Flag(bool ptz::ProtocolInfo::*member) {
  SwivelState& s = State();
  std::lock_guard lock(s.mutex);
  return s.protocol != nullptr && s.protocol->*member ? 1 : 0;
}

}  // namespace

extern "C" {

int OpenComPort(int port, int protocol, int address, int baud, char parity, int dataBits,
                int stopBits) {
  SwivelState& s = State();
  std::lock_guard lock(s.mutex);
  s.line.Close();
  s.protocol = ptz::FindProtocol(protocol);
  s.address = address;
  win::ResetPathCache();
  // The device is tried only when protocol and address are valid, as || stops at the first
  // failure.
  if (!Opened(s, protocol, address) ||
      !s.line.Open(ptz::ComPortDevice(port), baud, parity, dataBits, stopBits)) {
    // The protocol was stored before the line opened, so it is cleared to keep GetCommandData and
    // the queries from reporting an open state.
    s.protocol = nullptr;
    return 0;
  }
  return 1;
}

// Ignores the port and closes any open line, so afterwards GetCommandData works while SendCommand
// returns 0.
int OpenComPortEx(int, int protocol, int address) {
  SwivelState& s = State();
  std::lock_guard lock(s.mutex);
  s.line.Close();
  s.protocol = ptz::FindProtocol(protocol);
  s.address = address;
  if (!Opened(s, protocol, address)) s.protocol = nullptr;
  return s.protocol != nullptr ? 1 : 0;
}

int CloseComPort(void) {
  SwivelState& s = State();
  std::lock_guard lock(s.mutex);
  s.line.Close();
  s.protocol = nullptr;
  return 1;
}

// The lock is held through the write, which gives SerialLine its single caller; other entries wait
// meanwhile.
int SendCommand(int code, int value, int speed, int stop) {
  SwivelState& s = State();
  std::lock_guard lock(s.mutex);
  if (s.protocol == nullptr || !s.line.IsOpen()) return 0;
  const ptz::Bytes bytes = ptz::BuildCommand(*s.protocol, s.address, code, value, speed, stop != 0);
  // Empty bytes count as success without touching the line: code 17 returns 1, and so does a
  // preset value of 255.
  return bytes.empty() || s.line.Write(bytes) ? 1 : 0;
}

// Needs only a protocol, not an open line, so it serves both ways of opening.
int GetCommandData(int code, int value, int speed, int stop, unsigned char* buffer) {
  SwivelState& s = State();
  std::lock_guard lock(s.mutex);
  if (s.protocol == nullptr || buffer == nullptr) return 0;
  const ptz::Bytes bytes = ptz::BuildCommand(*s.protocol, s.address, code, value, speed, stop != 0);
  // Keeps the copy within the caller's buffer; the present frames take 7 or 8 of its 32 bytes.
  const size_t count = std::min<size_t>(bytes.size(), SWIVEL_COMMAND_MAX);
  std::memcpy(buffer, bytes.data(), count);
  return static_cast<int>(count);
}

int SetParentHwnd(void* window) {
  SwivelState& s = State();
  std::lock_guard lock(s.mutex);
  s.parent = window;
  return 1;
}

int GetSpeedLevel(int, int) {
  SwivelState& s = State();
  std::lock_guard lock(s.mutex);
  return s.protocol != nullptr ? s.protocol->speedLevels : 0;
}

int GetDefaultSpeed(int, int) {
  SwivelState& s = State();
  std::lock_guard lock(s.mutex);
  return s.protocol != nullptr ? s.protocol->defaultSpeed : 0;
}

int IsUsePreset(int) { return Flag(&ptz::ProtocolInfo::presets); }
int IsUseTour(int) { return Flag(&ptz::ProtocolInfo::tours); }
int IsUseAutoscan(int) { return Flag(&ptz::ProtocolInfo::autoScan); }
int IsOptCommand_1(int) { return Flag(&ptz::ProtocolInfo::optional1); }
int IsOptCommand_2(int) { return Flag(&ptz::ProtocolInfo::optional2); }

// The Pelco cameras keep moving on one command: nothing is repeated.
int GetRepeatCommandCount(int, int) { return 0; }

// Agrees with a repeat count of 0: extra is zeroed when given, and the buffer is left as it was.
int GetNextCommandData(int, int, int, int, unsigned char*, int* extra) {
  if (extra != nullptr) *extra = 0;
  return 0;
}

}  // extern "C"
