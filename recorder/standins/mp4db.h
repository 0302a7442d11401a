#pragma once
// CMP4DB (saving side): the recorded-video database as the recorder core
// calls it, over the database writer of platform/recstore.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/recstore/records.h"
#include "platform/recstore/store_writer.h"

using recstore::tagSAVEPARAM;
using recstore::tagTEXT_HEADER;

class CMP4DB {
 public:
  // A notice to a window: message, wParam, lParam. Called on the
  // database's own threads; the receiver hands it to its window's thread.
  using Notify = std::function<void(uint32_t message, uintptr_t wParam, intptr_t lParam)>;

  CMP4DB();
  ~CMP4DB();

  // Above 0 when the database has a problem.
  int CheckDataBase();
  // 0 when the database does not open for saving.
  int OpenSaveDataBase();
  void CloseSaveDataBase();
  bool IsOpen() const;

  // The volume notice (wParam volumes, lParam current volume) and the
  // saved-days notice (wParam days) go to these receivers.
  void SetParentHwnd(Notify notify, uint32_t message);
  void SetMessageDayCount(Notify notify, uint32_t message);

  int GetCurrVolumeNo(int* count, int* current);
  int GetDayCountOfSavedData();
  int GetCurrVolumeDrive(char* drive, int* volume, int* count);
  int GetFirstTimeOfDB(win::SYSTEMTIME* time);
  int GetLastTimeOfDB(win::SYSTEMTIME* time);

  // 1 when stored, 0 when the database refused the frame.
  int SaveImageToDB(const tagSAVEPARAM* header, const void* data,
                    const tagTEXT_HEADER* textHeader, const char* text);

 private:
  void OnStoreEvent(recstore::StoreEvent event);

  std::unique_ptr<recstore::StoreWriter> writer_;
  Notify volumeNotify_;
  uint32_t volumeMessage_ = 0;
  Notify dayNotify_;
  uint32_t dayMessage_ = 0;
};
