#pragma once
// CPosTextDlg: the point-of-sale text window of the main window (skin
// element 368 and its items, in its own coordinates): the camera label
// (371), CAM- (370) and CAM+ (369), which go round the cameras, and the
// camera's overlay text in a read-only edit at element 372. Shown, the
// window hands its edit to the core, which keeps it in step with the text
// link; hidden, it hands none. The text shows only while the current user
// may see the camera. CAM- and CAM+ are skinned push buttons. The keys of
// FilterDialogKeys are swallowed, in the edit as well.
//
// User-interface thread only.

#include <string>

#include <QWidget>

class QPlainTextEdit;

namespace recorder {

class CRecorderCore;
class CSkinLabel;

class CPosTextDlg : public QWidget {
 public:
  enum Control : int { kCameraDown = 1104, kCameraUp = 1105 };
  static constexpr int kElement = 368;
  static constexpr int kCameraLabel = 371;
  static constexpr int kTextElement = 372;

  // Made hidden, on the first camera. The core keeps a guarded pointer to
  // the edit: the window may go after the core.
  CPosTextDlg(QWidget* owner, CRecorderCore& core);

  void ShowPanel(bool show);
  // Camera -1 keeps the current one. With apply a new camera empties the
  // edit, becomes the core's point-of-sale camera and its text is read.
  void SelectCamera(int camera, bool apply);
  // The camera's overlay text when the user may see it, else nothing; only
  // while the window shows.
  void RefreshText();

  int camera() const { return camera_; }
  const CSkinLabel& cameraLabel() const { return *cameraLabel_; }
  std::string text() const;
  QPlainTextEdit& edit() { return *edit_; }
  // The control's place in the window.
  static QRect ControlRect(int control);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // CAM- and CAM+ go round the cameras.
  void OnClick(int control);

  CRecorderCore& core_;
  QPlainTextEdit* edit_;
  CSkinLabel* cameraLabel_;
  int channels_ = 0;
  int camera_ = -1;
};

}  // namespace recorder
