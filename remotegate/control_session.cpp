/*
 * Serves the control port's requests. OnRequest asks the main port's sessions for the rights of
 * the caller's address, compares them with what NeedOf gives for the request, and drops a refused
 * request without a reply. Most of what passes goes to the recorder, as a record through
 * SendRecord or as a plain message; the time, the status, the I/O masks and the server's own close
 * are handled here. The parser keeps no state between requests, so the rights are looked up anew
 * for each one.
 */
#include "remotegate/control_session.h"

#include <cstdio>
#include <cstring>

#include "common/records/rgate_records.h"
#include "platform/win/systime.h"
#include "remotegate/control_records.h"
#include "remotegate/reply_builder.h"
#include "remotegate/server_context.h"
#include "remotegate/session_list.h"

namespace rgate {
namespace {

namespace rec = dvr::records;
namespace to = dvr::records::to_recorder;

constexpr int kRestartCode = 10;

// What a request needs beyond the address rule.
enum class Need { kNothing, kControl, kAdmin };

// CA, DD, NT and TI fall to the default and need only a logged-in address. A new request that
// steers something needs its own case here.
Need NeedOf(int index, const char* params) {
  switch (index) {
    case REQ_CB: case REQ_PT: case REQ_DF: case REQ_AO: case REQ_MA:
      return Need::kControl;
    case REQ_GC:
      // The command's two hex digits follow the two camera digits: "990A" gives 0 * 16 + 10 = 10,
      // the restart, which needs the administrator level as BT does.
      return ParseHexText(std::string_view(params + 2, 2)) == kRestartCode ? Need::kAdmin
                                                                          : Need::kControl;
    case REQ_BT:
      return Need::kAdmin;
    default:
      return Need::kNothing;
  }
}

}  // namespace

void CControlParser::SendRecord(uint32_t kind, const std::string& bytes) {
  (void)links_.context.recorder.SendRecord(kind, bytes);  // lost when the recorder is not found
}

void CControlParser::OnRequest(CClientSock& session, int index, const char* params, int,
                               const char*, int) {
  const AddressRights rights = links_.mainSessions.CommonRights(session.GetPeerAddress());
  if (!rights.loggedIn) return;
  const Need need = NeedOf(index, params);
  if ((need == Need::kControl && !rights.control) ||
      (need == Need::kAdmin && !rights.admin))
    return;
  CRecorderLink& recorder = links_.context.recorder;
  auto send = [this](const RecorderRecord& r) { SendRecord(r.kind, r.bytes); };
  switch (index) {
    case REQ_CA: send(ColorQueryRecord(params)); break;
    case REQ_CB: send(ColorSetRecord(params)); break;
    case REQ_PT: send(PtzRecord(params)); break;
    case REQ_DD: {
      uint32_t masks[2];
      if (!links_.context.settings.ReadIOMasks(&masks[0], &masks[1])) break;
      // The masks go out as a push to the control clients, not just to the asker: 2 letters and 2
      // * 4 raw bytes, 10 in all.
      std::string di = "DI";
      di.append(reinterpret_cast<const char*>(masks), sizeof masks);
      links_.pushToClients(di);
      break;
    }
    case REQ_DF:
      if (recorder.IsRunning())
        send(OutputRecord(rec::kOutputRelay, to::CDS_OUTPUT,
                          static_cast<uint32_t>(FieldToNumber(params, 0, 2)),
                          static_cast<uint32_t>(FieldToNumber(params, 2, 2))));
      break;
    case REQ_NT: SendReply(session, RPL_ST, {}); break;
    case REQ_BT: OnShutdown(session, params); break;
    case REQ_TI: OnTime(session); break;
    case REQ_GC: send(RemoteCommandRecord(params)); break;
    case REQ_AO:
      // Unlike the two-digit text fields of DF, these parameters are raw bytes. The cast to
      // uint8_t keeps a byte such as 0xFF at 255 where char is signed.
      if (recorder.IsRunning())
        send(OutputRecord(rec::kOutputSpeaker, to::CDS_ALARM_OUT,
                          static_cast<uint8_t>(params[0]), static_cast<uint8_t>(params[1])));
      break;
    case REQ_MA:
      if (recorder.IsRunning())
        (void)recorder.Send(rec::WM_LIVE_SOUND, static_cast<uint8_t>(params[0]),
                            static_cast<uint8_t>(params[1]));
      break;
    default: break;  // no effect on this port
  }
}

void CControlParser::OnShutdown(CClientSock& session, const char* params) {
  // Answered before acting, and for an unknown code too, since closing the server or powering off
  // may end the connection.
  SendReply(session, RPL_TC, {});
  switch (FieldToNumber(params, 0, 2)) {
    case 1: links_.context.recorder.Post(rec::WM_SYSTEM_SHUTDOWN, 0, 0); break;
    case 2: links_.context.recorder.Post(rec::WM_SYSTEM_SHUTDOWN, 1, 0); break;
    case 3: {
      const RecorderRecord restart = RestartRecord();
      SendRecord(restart.kind, restart.bytes);
      break;
    }
    case 4: links_.closeServer(); break;
    default: break;
  }
}

void CControlParser::OnTime(CClientSock& session) {
  const win::SYSTEMTIME now = win::GetLocalTime();
  char text[64];
  std::snprintf(text, sizeof text, "TI%04d%02d%02d%02d%02d%02d", now.wYear, now.wMonth, now.wDay,
                now.wHour, now.wMinute, now.wSecond);
  // 2 letters, 4 digits of year and 5 fields of 2 digits make 16; the terminating zero is not
  // sent.
  session.SendAll(text, 16);
}

}  // namespace rgate
