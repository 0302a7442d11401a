/*
 * Passes the recorder's database calls on to a StoreWriter and turns its events into window
 * notices. The writer is made by the first check or open and lives until CloseSaveDataBase;
 * queries and saving give 0 unless it is open.
 */
#include "recorder/standins/mp4db.h"

CMP4DB::CMP4DB() = default;
CMP4DB::~CMP4DB() { CloseSaveDataBase(); }

int CMP4DB::CheckDataBase() {
  // The writer is kept, so a following OpenSaveDataBase uses the same one.
  if (!writer_) writer_ = std::make_unique<recstore::StoreWriter>(recstore::StoreOptions{});
  return writer_->Check();
}

int CMP4DB::OpenSaveDataBase() {
  if (!writer_) writer_ = std::make_unique<recstore::StoreWriter>(recstore::StoreOptions{});
  // Set before Open so that events raised while opening reach the receivers.
  writer_->SetListener([this](recstore::StoreEvent event) { OnStoreEvent(event); });
  return writer_->Open() ? 1 : 0;
}

void CMP4DB::CloseSaveDataBase() {
  if (!writer_) return;
  // The listener holds this object's pointer, so it is taken off before the writer closes and goes
  // away.
  writer_->SetListener({});
  writer_->Close();
  writer_.reset();
}

bool CMP4DB::IsOpen() const { return writer_ && writer_->IsOpen(); }

void CMP4DB::SetParentHwnd(Notify notify, uint32_t message) {
  volumeNotify_ = std::move(notify);
  volumeMessage_ = message;
}

void CMP4DB::SetMessageDayCount(Notify notify, uint32_t message) {
  dayNotify_ = std::move(notify);
  dayMessage_ = message;
}

void CMP4DB::OnStoreEvent(recstore::StoreEvent event) {
  if (event == recstore::StoreEvent::Volume && volumeNotify_) {
    int count = 0, current = 0;
    // When the numbers cannot be read, no notice is sent.
    if (GetCurrVolumeNo(&count, &current)) volumeNotify_(volumeMessage_, count, current);
  } else if (event == recstore::StoreEvent::DayCount && dayNotify_) {
    dayNotify_(dayMessage_, GetDayCountOfSavedData(), 0);
  }
}

int CMP4DB::GetCurrVolumeNo(int* count, int* current) {
  // IsOpen comes first because it also covers a null writer_, which the call behind it
  // dereferences.
  return IsOpen() && writer_->VolumeNumbers(count, current) ? 1 : 0;
}

int CMP4DB::GetDayCountOfSavedData() { return IsOpen() ? writer_->DayCount() : 0; }

int CMP4DB::GetCurrVolumeDrive(char* drive, int* volume, int* count) {
  return IsOpen() && writer_->CurrentVolumeDrive(drive, volume, count) ? 1 : 0;
}

int CMP4DB::GetFirstTimeOfDB(win::SYSTEMTIME* time) {
  return IsOpen() && writer_->FirstTime(time) ? 1 : 0;
}

int CMP4DB::GetLastTimeOfDB(win::SYSTEMTIME* time) {
  return IsOpen() && writer_->LastTime(time) ? 1 : 0;
}

int CMP4DB::SaveImageToDB(const tagSAVEPARAM* header, const void* data,
                          const tagTEXT_HEADER* textHeader, const char* text) {
  if (!IsOpen() || header == nullptr) return 0;
  return writer_->Save(*header, data, textHeader, text, nullptr, nullptr);
}
