// The HORN_ entry points of the simulated speaker-out board: 16 outputs whose
// states are kept and written, after every change, to
// <system folder>/run/horn.state as 16 characters '0' / '1' (output 0 first),
// where people and tests read them back while the board is open.

#include <array>
#include <fstream>
#include <mutex>

#include "platform/boards/hornboard_abi.h"
#include "platform/boards/m4sim/sim_settings.h"
#include "platform/win/paths.h"

namespace {

struct HornState {
  std::mutex mutex;
  bool open = false;
  std::array<bool, HORN_OUTPUT_COUNT> outputs{};
};

HornState& State() {
  static HornState state;
  return state;
}

void Publish(const HornState& s) {
  std::string text;
  for (bool on : s.outputs) text += on ? '1' : '0';
  const auto file = win::RunDirectory() / "horn.state";
  const auto temp = file.string() + ".tmp";
  { std::ofstream(temp, std::ios::trunc) << text << '\n'; }
  std::error_code ec;
  std::filesystem::rename(temp, file, ec);
}

}  // namespace

extern "C" {

int HORN_GetBoardCount(void) {
  win::ResetPathCache();
  return m4sim::ReadSettings().hornBoards;
}

int HORN_OpenDevice(int) {
  HornState& s = State();
  std::lock_guard lock(s.mutex);
  if (m4sim::ReadSettings().hornBoards < 1) return 0;
  s.open = true;
  s.outputs.fill(false);
  Publish(s);
  return 1;
}

int HORN_CloseDevice(void) {
  HornState& s = State();
  std::lock_guard lock(s.mutex);
  const bool was = s.open;
  s.open = false;
  // A closed board has no outputs to show: readers must not take the last
  // states for current ones.
  std::error_code ec;
  if (was) std::filesystem::remove(win::RunDirectory() / "horn.state", ec);
  return was ? 1 : 0;
}

int HORN_SetupHorn(const tagHORN_OUTPUT* table, int count) {
  HornState& s = State();
  std::lock_guard lock(s.mutex);
  if (!s.open || !table || count < 0) return 0;
  for (int i = 0; i < count && i < HORN_OUTPUT_COUNT; ++i)
    if (table[i].index < HORN_OUTPUT_COUNT) s.outputs[table[i].index] = table[i].state != 0;
  Publish(s);
  return 1;
}

}  // extern "C"
