/*
 * Drives one shared control per reader family and remembers each reader in a list, so that
 * CloseReaders can undo what the opens did. The three public opens differ only in the call they
 * hand to Open, which selects the device, opens it, waits for it to settle and starts the polling.
 * Events travel the other way, from the control through OnControlEvent to the card handler.
 */
#include "collector/reader_controls.h"

#include <cstdio>
#include <cstdlib>

namespace collector {
namespace {

constexpr int kSettleMs = 500;
constexpr int kStopMs = 2000;
constexpr int kCloseMs = 1000;

std::string ComName(int port) { return "COM" + std::to_string(port); }

}  // namespace

CReaderControls::CReaderControls(ReaderControlFactory factory, CardEventHandler onCard,
                                 ServingWait wait)
    : factory_(std::move(factory)), onCard_(std::move(onCard)), wait_(std::move(wait)) {}

CReaderControls::~CReaderControls() = default;

IReaderControl* CReaderControls::Control(ReaderFamily family) {
  // The control is made at the family's first open and reused afterwards. Its event callback holds
  // this object's address, so the object must stay in place while the control can raise events.
  std::unique_ptr<IReaderControl>& control = family == ReaderFamily::Star ? star_ : itdc_;
  if (!control && factory_)
    control = factory_(family, [this, family](int id, int device, const std::vector<std::string>& texts) {
      OnControlEvent(family, id, device, texts);
    });
  return control.get();
}

bool CReaderControls::Open(ReaderFamily family, Connection connection, int device,
                           const std::function<bool(IReaderControl&)>& open, int startId,
                           int endId) {
  // Readers whose open failed count towards the limit too, because they are listed before the open
  // is tried.
  if (readers_.size() >= kMaxReaders) {
    std::fprintf(stderr, "Collector: reader %d not opened: %zu readers are open\n", device,
                 kMaxReaders);
    return false;
  }
  IReaderControl* control = Control(family);
  if (control == nullptr) {
    std::fprintf(stderr, "Collector: reader %d: no %s reader control on this system\n", device,
                 family == ReaderFamily::Star ? "STAR" : "ITDC");
    return false;
  }
  // Listed before the open, so CloseReaders also sees a reader that failed; a STAR reader is told
  // to stop even then.
  Reader& reader = readers_.emplace_back(Reader{family, connection, device});
  control->SetDeviceNumber(device);
  reader.opened = open(*control);
  if (!reader.opened) return false;
  if (wait_) wait_(kSettleMs);
  // The control is shared by the family's readers and events were served during the wait, so the
  // device is selected again before polling.
  if (family == ReaderFamily::Itdc) control->SetDeviceNumber(device);
  // Configured ids count from 1 and the control's from 0: a range of 1 to 8 is polled as 0 to 7.
  readers_.back().polling = control->StartPolling(startId - 1, endId - 1);
  return readers_.back().polling;
}

bool CReaderControls::OpenStarSerial(int device, int comPort, int baud, int startId, int endId) {
  return Open(ReaderFamily::Star, Connection::Serial, device,
              [&](IReaderControl& c) { return c.OpenSerial(ComName(comPort), baud); }, startId, endId);
}

bool CReaderControls::OpenItdcSerial(int device, int comPort, int baud, int startId, int endId) {
  return Open(ReaderFamily::Itdc, Connection::Serial, device,
              [&](IReaderControl& c) { return c.OpenSerial(ComName(comPort), baud); }, startId, endId);
}

bool CReaderControls::OpenItdcNetwork(int device, const std::string& address, int port,
                                      int startId, int endId) {
  return Open(ReaderFamily::Itdc, Connection::Network, device,
              [&](IReaderControl& c) { return c.OpenNetwork(address, port); }, startId, endId);
}

void CReaderControls::CloseReaders() {
  for (const Reader& reader : readers_) {
    IReaderControl* control = reader.family == ReaderFamily::Star ? star_.get() : itdc_.get();
    // A STAR reader is always told to stop; an ITDC reader only when it polls.
    if (control == nullptr || (reader.family == ReaderFamily::Itdc && !reader.polling)) continue;
    control->SetDeviceNumber(reader.device);
    if (!control->StopPolling()) continue;
    if (wait_) wait_(kStopMs);
    // A STAR reader whose open failed gets this far for its stop, but has no connection to close.
    if (!reader.opened) continue;
    // Selected again after the wait, so that the close reaches this reader.
    control->SetDeviceNumber(reader.device);
    if (reader.connection == Connection::Network)
      control->CloseNetwork();
    else
      control->CloseSerial();
    if (wait_) wait_(kCloseMs);
  }
  readers_.clear();
}

void CReaderControls::OnControlEvent(ReaderFamily family, int eventId, int device,
                                     const std::vector<std::string>& texts) {
  if (eventId != kCardEventId || !onCard_) return;
  CardEvent event;
  if (family == ReaderFamily::Star) {
    // Six texts are required although only 2 to 5 are used; the two numbers at the end of the
    // event keep their defaults.
    if (texts.size() < 6) return;
    event = {texts[2], texts[3], texts[4], texts[5]};
  } else {
    if (texts.size() < 6) return;
    // Texts 0 and 1 become the event's last two members as numbers; atoi gives 0 for a text that
    // does not start with one.
    event = {texts[2], texts[3], texts[4], texts[5], std::atoi(texts[0].c_str()),
             std::atoi(texts[1].c_str())};
  }
  onCard_(family, device, event);
}

}  // namespace collector
