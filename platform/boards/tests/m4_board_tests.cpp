#include "platform/boards/m4_board.h"

#include <gtest/gtest.h>

#include "platform/boards/horn_board.h"
#include "platform/boards/tests/board_receiver.h"

namespace boards {

using boards_test::SimRoot;

namespace {
const std::filesystem::path kVariants = DVR_BOARD_VARIANTS;
}

TEST(BoardLibrary, WindowsNamesMapToSharedObjects) {
  EXPECT_EQ(NativeLibraryName("M4TervikDll.dll"), "M4TervikDll.so");
  EXPECT_EQ(NativeLibraryName("DVR_QB16.DLL"), "DVR_QB16.so");
  EXPECT_EQ(NativeLibraryName("plain"), "plain.so");
  EXPECT_EQ(LibraryPath("X.dll", "/opt/lib"), "/opt/lib/X.so");
}

TEST(M4Board, BindsTheSimulatorByName) {
  SimRoot root(4);
  CM4Board board;
  ASSERT_EQ(board.Bind(), 1) << board.BindError();
  EXPECT_EQ(board.Bind(), 1);
  EXPECT_EQ(board.GetMaxDevice(), 4);
}

TEST(M4Board, ALibraryLackingARequiredEntryDoesNotBind) {
  CM4Board board;
  EXPECT_EQ(board.BindFile(kVariants / "M4SimNoOsdData.so"), 0);
  EXPECT_NE(board.BindError().find("M4_SetOSDData"), std::string::npos) << board.BindError();
  EXPECT_EQ(board.BindFile(kVariants / "M4SimNoOsdData.so"), 0) << "a second bind fails again";
  EXPECT_FALSE(board.IsBound());
  EXPECT_EQ(board.GetMaxDevice(), 0) << "forwarders do nothing unbound";
}

TEST(M4Board, TheKeyFrameOptionIsOptional) {
  SimRoot root(1);
  CM4Board board;
  ASSERT_EQ(board.BindFile(kVariants / "M4SimNoEncodingOption.so"), 1) << board.BindError();
  EXPECT_EQ(board.SetEncodingOption(3, 0, 4), 0);
  EXPECT_EQ(board.OpenDevice(0), 1);
  EXPECT_EQ(board.CloseDevice(), 1);
}

TEST(M4Board, MissingLibrary) {
  TempRoot empty;
  CM4Board board(empty.path());
  EXPECT_EQ(board.Bind(), 0);
  EXPECT_FALSE(board.BindError().empty());
  CHornBoard horn(empty.path());
  EXPECT_EQ(horn.Bind(), 0);
  EXPECT_EQ(horn.GetBoardCount(), -1);
}

}  // namespace boards
