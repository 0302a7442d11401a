#pragma once
// Message boxes. A program with a desktop installs a presenter that shows a
// real dialog (the program shell does); without one, or when the presenter
// declines, the box becomes one logged line on standard error and is
// answered at once with its default button, so nothing ever waits for a
// person who is not there.

#include <functional>
#include <optional>
#include <string_view>

#include "platform/win/winmsg.h"

namespace win {

// Buttons (the low four bits of the type).
inline constexpr UINT MB_OK = 0x0;
inline constexpr UINT MB_OKCANCEL = 0x1;
inline constexpr UINT MB_ABORTRETRYIGNORE = 0x2;
inline constexpr UINT MB_YESNOCANCEL = 0x3;
inline constexpr UINT MB_YESNO = 0x4;
inline constexpr UINT MB_RETRYCANCEL = 0x5;
// Icons.
inline constexpr UINT MB_ICONSTOP = 0x10;
inline constexpr UINT MB_ICONERROR = 0x10;
inline constexpr UINT MB_ICONQUESTION = 0x20;
inline constexpr UINT MB_ICONWARNING = 0x30;
inline constexpr UINT MB_ICONEXCLAMATION = 0x30;
inline constexpr UINT MB_ICONINFORMATION = 0x40;
// Which button is the default.
inline constexpr UINT MB_DEFBUTTON1 = 0x000;
inline constexpr UINT MB_DEFBUTTON2 = 0x100;
inline constexpr UINT MB_DEFBUTTON3 = 0x200;
inline constexpr UINT MB_TOPMOST = 0x40000;

// Answers.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// Shows the box and gives the button chosen.
int MessageBox(std::string_view text, std::string_view caption, UINT type = MB_OK);

// The presenter shows the box and gives the answer, or nullopt when it
// cannot show one now (then the box is logged). An empty function removes it.
using MessageBoxPresenter =
    std::function<std::optional<int>(std::string_view text, std::string_view caption, UINT type)>;
void SetMessageBoxPresenter(MessageBoxPresenter presenter);

// The answer of a box that no one sees: its default button.
int DefaultAnswer(UINT type);

}  // namespace win
