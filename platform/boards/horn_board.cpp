/*
 * Loads the speaker-out library, resolves its entries into pointers and forwards calls through
 * them. Bind either fills every pointer or leaves all of them null, and the forwarders test their
 * own pointer rather than bound_.
 */
#include "platform/boards/horn_board.h"

#include <utility>

namespace boards {

CHornBoard::CHornBoard(std::filesystem::path folder) : folder_(std::move(folder)) {}

CHornBoard::~CHornBoard() = default;

int CHornBoard::Bind() {
  if (bound_) return 1;
  if (!library_.Open(LibraryPath(kLibraryName, folder_))) return 0;
  bool all = true;
// Resolve stands left of &&, so each entry is still tried after an earlier one has failed.
#define HORN_RESOLVE(name, required) all = Resolve(library_, #name, p_##name) && all;
  HORN_ENTRY_POINTS(HORN_RESOLVE)
#undef HORN_RESOLVE
  if (!all) {
#define HORN_CLEAR(name, required) p_##name = nullptr;
    HORN_ENTRY_POINTS(HORN_CLEAR)
#undef HORN_CLEAR
    library_.Close();
    return 0;
  }
  bound_ = true;
  return 1;
}

int CHornBoard::GetBoardCount() { return p_HORN_GetBoardCount ? p_HORN_GetBoardCount() : -1; }
int CHornBoard::OpenDevice(int board) { return p_HORN_OpenDevice ? p_HORN_OpenDevice(board) : 0; }
int CHornBoard::CloseDevice() { return p_HORN_CloseDevice ? p_HORN_CloseDevice() : 0; }
int CHornBoard::SetupHorn(const tagHORN_OUTPUT* table, int count) {
  return p_HORN_SetupHorn ? p_HORN_SetupHorn(table, count) : 0;
}

}  // namespace boards
