// The exported class: the dialog made by Init, run by Show, deleted by Uninit.
#include "common/records/disc_writer.h"
#include "common/shell/message_box_presenter.h"
#include "discwriter/burn_dlg.h"

CDiscWriterExtern::~CDiscWriterExtern() = default;

int CDiscWriterExtern::Init(QWidget* parent) {
  // The library keeps its own message-box layer: boxes become dialogs in a
  // desktop session and logged lines when headless.
  shell::InstallMessageBoxPresenter();
  m_pBurnDlg = new CBurnDlg(parent);
  return m_pBurnDlg != nullptr ? 1 : 0;
}

void CDiscWriterExtern::SetBurnFileList(const tag_BURN_FILE* list, int count) {
  if (m_pBurnDlg && list) m_pBurnDlg->SetFileList(list, count);
}

int CDiscWriterExtern::Show() {
  if (m_pBurnDlg) m_pBurnDlg->RunModal();
  return 0;
}

void CDiscWriterExtern::Uninit() {
  // The dialog joins a job that may still run before it goes.
  delete m_pBurnDlg;
  m_pBurnDlg = nullptr;
}

int CDiscWriterExtern::IsWindowsXP() { return 1; }
