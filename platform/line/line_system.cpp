/*
 * Picks the telephone back-end at run time: the simulated line if the system folder has
 * line/simline.ini, otherwise an object that refuses its operations. Callers thus get an object
 * either way and learn from Initialize whether lines are available.
 */
#include "platform/line/line_system.h"

#include <system_error>

#include "platform/line/simulated_line.h"
#include "platform/win/paths.h"

namespace line {

namespace {

// No telephony back-end: every operation is unavailable.
class CNoLine : public ILineSystem {
 public:
  int32_t Initialize() override { return LINEERR_OPERATIONUNAVAIL; }
  int DeviceCount() const override { return 0; }
  int32_t GetCaps(int, LineCaps&) override { return LINEERR_OPERATIONUNAVAIL; }
  int32_t Open(int) override { return LINEERR_OPERATIONUNAVAIL; }
  int32_t MakeCall(const std::string&) override { return LINEERR_OPERATIONUNAVAIL; }
  // Returns at once, without waiting for the timeout.
  std::optional<LineMessage> WaitMessage(std::chrono::milliseconds) override { return std::nullopt; }
  bool SupportsSound(const SoundFormat&) const override { return false; }
  std::unique_ptr<ILineSound> OpenSound(const SoundFormat&) override { return nullptr; }
  int32_t Drop() override { return LINEERR_OPERATIONUNAVAIL; }
  int32_t Close() override { return LINEERR_OPERATIONUNAVAIL; }
  void Shutdown() override {}
};

}  // namespace

std::unique_ptr<ILineSystem> OpenLineSystem() {
  const std::filesystem::path folder = win::SystemRoot() / "line";
  std::error_code ec;
  // With the error code, a failed check counts as no file and does not throw.
  if (std::filesystem::is_regular_file(folder / "simline.ini", ec))
    return std::make_unique<CSimulatedLine>(folder);
  return std::make_unique<CNoLine>();
}

}  // namespace line
