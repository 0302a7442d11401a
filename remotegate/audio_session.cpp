/*
 * Receives once per step from an audio client and passes the whole packets the framer cuts out on
 * to the recorder.
 */
#include "remotegate/audio_session.h"

#include <vector>

#include "common/records/program_records.h"
#include "remotegate/server_context.h"
#include "remotegate/session_list.h"

namespace rgate {

int CAudioParser::ReadStep(CClientSock& session) {
  std::vector<char> buffer(kReceiveBytes);
  const int n = session.Receive(buffer.data(), kReceiveBytes, 1);
  if (session.IsStopping() || n < 0) return 0;
  if (n == 0) return 1;
  framer_.Feed(buffer.data(), static_cast<size_t>(n), [&](std::string_view packet) {
    // Asked for each packet, so a right lost between two packets already stops the second.
    if (!mainSessions_.CommonRights(session.GetPeerAddress()).control) return;
    (void)context_.recorder.SendRecord(dvr::records::to_recorder::CDS_AUDIO, packet);
  });
  return 1;
}

}  // namespace rgate
