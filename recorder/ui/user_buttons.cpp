// The main window's user buttons: up to 20 two-bitmap buttons from the
// user-button file, each starting its own program.
#include "platform/keystrip/keystrip.h"
#include "platform/win/paths.h"
#include "recorder/ui/bitmap_pair_button.h"
#include "recorder/ui/recorder_dlg.h"

namespace recorder {

namespace {

constexpr int kFileNotStartedText = 33;

}  // namespace

// Makes one button for each usable entry of the strip file, in file order, and appends it to
// userButtons_.
void CRecorderDlg::CreateUserButtons() {
  keystrip::CKeyStrip strip;
  strip.Load(keystrip::CKeyStrip::DefaultFile());
  for (int index = 0; index < strip.GetTotal(); ++index) {
    const std::optional<keystrip::Rect> rect = strip.GetCtrlRect(index);
    const std::optional<keystrip::BitmapFiles> files = strip.GetBitmapFiles(index);
    // An entry without a rectangle or bitmaps is passed over, so positions in userButtons_ can
    // differ from file indexes: if entry 1 of three is skipped, entry 2 sits at position 1.
    if (!rect || !files) continue;
    auto* button = new CBitmapPairButton(this);
    button->setObjectName(QString::number(strip.GetCtrlID(index)));
    // The file gives edges, Qt wants a size: left 10 and right 74 make a width of 64.
    button->setGeometry(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
    button->LoadBitmaps(win::ToNativePath(files->normal).string(),
                        win::ToNativePath(files->pressed).string());
    const std::filesystem::path program = win::ToNativePath(strip.GetExecFile(index));
    // The path is captured by value, because strip and program are gone by the time of a click.
    connect(button, &QAbstractButton::clicked, this,
            [this, program] { StartProgram(program, {}, kFileNotStartedText); });
    button->setVisible(displayMode_ == 0);
    userButtons_.push_back(button);
  }
}

}  // namespace recorder
