#pragma once
// PortLink: the text link between the capture program and the recorder. The
// capture program sends each device text with PTL_SendShow; the recorder's
// listener hands it on as tagTEXT_LINK_RECORD records (kind 1, the cameras of
// the mask flagged) to the window it was given, with the message it was
// given. PTL_SendRecord carries a whole record of any kind instead; the
// receiver gets it with its size (716 and the data). Both sides take the port from ExternalPort (PTL_ConfiguredPort).
// The link runs over TCP on the loopback address; a sender is admitted only
// with the link key that the listener keeps in the system folder's run/.
// Non-zero is success.

#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/portlink/text_link_record.h"

// The recorder's receiver of text-link records. It is called on the link's
// own thread; the record is valid during the call only, so the receiver
// copies it (or posts a copy to its user-interface thread).
using PtlWindow =
    std::function<void(uint32_t message, const tagTEXT_LINK_RECORD* record, size_t size)>;

// ExternalPort of section SYSTEM of halvane.dat in the Windows directory (0: off).
int PTL_ConfiguredPort();

// Keeps the receiver (the capture program passes none), the port and the
// message that the records are delivered with.
int PTL_SetInterfaceValues(PtlWindow window, int port, uint32_t message);
// Recorder: starts listening on the port; 0 when it is taken or invalid.
int PTL_Listen();
// Capture program: connects to the recorder's listener at host.
int PTL_Connect(const char* host);
// Capture program: one device text for the cameras of the mask; 0 when it
// could not be sent (no link).
int PTL_SendShow(int tableIndex, int deviceType, uint32_t cameraMask, int cameraCount,
                 const char* text, int length);
// Any program: one whole record of any kind, size bytes (716 and its data);
// 0 when it could not be sent or its dataLength exceeds the size.
int PTL_SendRecord(const tagTEXT_LINK_RECORD* record, size_t size);
// Stops listening and closes the connection.
void PTL_End();
