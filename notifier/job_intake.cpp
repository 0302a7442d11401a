#include "notifier/job_intake.h"

#include "common/records/program_records.h"

namespace notifier {

namespace records = dvr::records;

CJobIntake::CJobIntake()
    : phone_(kQueueSlots, sizeof(records::tagPHONE_NOTICE)),
      mail_(kQueueSlots, sizeof(records::tagMAIL_NOTICE)) {}

bool CJobIntake::Take(const win::Message& message) {
  if (message.message != win::WM_COPYDATA || !win::IsFromWindow(message, kRecorderTitle))
    return false;
  const auto size = static_cast<uint32_t>(message.data.size());
  if (message.dwData == records::to_notifier::CDS_PHONE_NOTICE &&
      size == sizeof(records::tagPHONE_NOTICE))
    return phone_.Push(size, message.data.data());
  if (message.dwData == records::to_notifier::CDS_MAIL_NOTICE &&
      size == sizeof(records::tagMAIL_NOTICE))
    return mail_.Push(size, message.data.data());
  return false;
}

}  // namespace notifier
