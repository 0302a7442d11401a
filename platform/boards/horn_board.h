#pragma once
// CHornBoard: the binding of the speaker-out board library. All four entries
// must resolve; the library is freed when the binding is destroyed.

#include <filesystem>
#include <string>

#include "platform/boards/board_library.h"
#include "platform/boards/hornboard_abi.h"

namespace boards {

class CHornBoard {
 public:
  static constexpr const char* kLibraryName = "DVR_Horn.dll";

  explicit CHornBoard(std::filesystem::path folder = {});
  ~CHornBoard();
  CHornBoard(const CHornBoard&) = delete;
  CHornBoard& operator=(const CHornBoard&) = delete;

  // 1 when bound (at once when already bound), 0 when the library or an
  // entry is missing; a failed bind frees the library again.
  int Bind();
  bool IsBound() const { return bound_; }

  // Number of speaker-out boards; -1 without the entry.
  int GetBoardCount();
  int OpenDevice(int board);
  int CloseDevice();
  int SetupHorn(const tagHORN_OUTPUT* table, int count);

 private:
  std::filesystem::path folder_;
  SharedLibrary library_;
  bool bound_ = false;
#define HORN_ENTRY_POINTER(name, required) decltype(&::name) p_##name = nullptr;
  HORN_ENTRY_POINTS(HORN_ENTRY_POINTER)
#undef HORN_ENTRY_POINTER
};

}  // namespace boards
