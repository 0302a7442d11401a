#pragma once
// Replies of the request protocol: a reply code followed by its fields, built
// in a 1,024-byte buffer, and the fixed-width decimal texts inside them.

#include <initializer_list>
#include <string>
#include <string_view>

namespace rgate {

class CSocketBase;

constexpr int kReplyBytes = 1024;

// Code of reply `index` followed by the fields, into `buffer` (kReplyBytes).
// The length, or -1 for an index outside the reply table or fields that do
// not fit.
int BuildReply(char* buffer, int index, std::initializer_list<std::string_view> fields);
// Builds and sends: the send result, -2 without a socket, 0 (nothing sent)
// for an index outside the table or fields that do not fit.
int SendReply(CSocketBase& session, int index, std::initializer_list<std::string_view> fields);
// Sends `length` bytes in pieces of at most `pieceSize` (one piece for 0 or
// less; CSocketBase::SendPieces), stopping at the first failure: the bytes
// sent or -1, -2 without a socket. No other thread's send comes between the
// pieces.
int SendPieces(CSocketBase& session, int pieceSize, int length, const char* data);

// The decimal text of `value` left-padded with "0" to `width` (a longer
// number is kept whole), appended to `text`.
void PadNumber(std::string& text, long long value, int width);
std::string Padded(long long value, int width);

// The local date "%04d%02d%02d" and time "%02d%02d%02d".
std::string LocalDateText();
std::string LocalTimeText();

// True when the dotted address is one of this host's own addresses.
bool IsLocalAddress(const std::string& address);

}  // namespace rgate
