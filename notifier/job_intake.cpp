/*
 * Sorts the recorder's window messages into two bounded queues of fixed-size records. Take picks
 * the queue by job number and size together, then checks the sender, then pushes; its Result names
 * the first of these steps that failed.
 */
#include "notifier/job_intake.h"

#include "common/records/program_records.h"

namespace notifier {

namespace records = dvr::records;

CJobIntake::CJobIntake()
    : phone_(kQueueSlots, sizeof(records::tagPHONE_NOTICE)),
      mail_(kQueueSlots, sizeof(records::tagMAIL_NOTICE)) {}

CJobIntake::Result CJobIntake::Take(const win::Message& message) {
  const auto size = static_cast<uint32_t>(message.data.size());
  dvr::CRingQueue* queue = nullptr;
  if (message.message == win::WM_COPYDATA && message.dwData == records::to_notifier::CDS_PHONE_NOTICE &&
      size == sizeof(records::tagPHONE_NOTICE))
    queue = &phone_;
  else if (message.message == win::WM_COPYDATA &&
           message.dwData == records::to_notifier::CDS_MAIL_NOTICE &&
           size == sizeof(records::tagMAIL_NOTICE))
    queue = &mail_;
  if (queue == nullptr) return Result::NotARecord;
  // Checked only once the message has the shape of a record, so a stray message from another
  // window reports NotARecord.
  if (!win::IsFromWindow(message, records::kRecorderTitle)) return Result::NotFromRecorder;
  return queue->Push(size, message.data.data()) ? Result::Queued : Result::QueueFull;
}

}  // namespace notifier
