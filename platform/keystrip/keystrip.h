#pragma once
// The user buttons of the recorder's main window: up to 20 buttons, each a
// rectangle of the window, two bitmap files (normal and pressed look), a
// control id and the program it starts. They are read from the user-button
// file, "KeyStrip.ini" in the Windows directory (an INI file):
//
//   [KeyStrip]
//   Count=2                    ; the number of buttons (more than 20: 20)
//   [Button1]                  ; buttons 1 .. Count
//   Rect=10,700,60,740         ; left, top, right, bottom in the window
//   Normal=keys\cam_up.bmp     ; bitmap files, Windows-style paths
//   Pressed=keys\cam_down.bmp
//   Id=3001                    ; the button's control id (1..65535)
//   Program=C:\tools\door.exe  ; what the button starts
//
// A button whose rectangle is not four numbers with right > left and
// bottom > top, or that lacks a bitmap file, gives no answer to
// GetCtrlRect or GetBitmapFiles (the caller skips it). Indexes are 0-based.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace keystrip {

inline constexpr int kMaxButtons = 20;

struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
};

struct BitmapFiles {
  std::string normal;
  std::string pressed;
};

class CKeyStrip {
 public:
  // "KeyStrip.ini" in the Windows directory.
  static std::filesystem::path DefaultFile();

  // Reads the file; a missing file has no buttons.
  void Load(const std::filesystem::path& file);

  // The button count, at most kMaxButtons.
  int GetTotal() const { return static_cast<int>(buttons_.size()); }
  std::optional<Rect> GetCtrlRect(int index) const;
  std::optional<BitmapFiles> GetBitmapFiles(int index) const;
  // 0 for an index outside the buttons or a button without a valid id.
  int GetCtrlID(int index) const;
  std::string GetExecFile(int index) const;

 private:
  struct Button {
    std::optional<Rect> rect;
    BitmapFiles files;
    int id = 0;
    std::string program;
  };
  const Button* At(int index) const;

  std::vector<Button> buttons_;
};

}  // namespace keystrip
