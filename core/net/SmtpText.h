#pragma once
// Text and reply helpers shared by the two mail senders.
#include <cstddef>
#include <string>
#include <string_view>

namespace qv::smtp {

// "\r\n" line ends throughout: a lone "\n" or "\r" becomes "\r\n".
std::string NormalizeLineEnds(std::string_view text);

// Normalized line ends, and one more "." in front of every line that begins
// with "." (the server takes the first one away again).
std::string StuffDots(std::string_view text);

// The text up to its first line break: a value placed into a command or a
// header line can never start another one.
std::string OneLine(std::string_view text);

// Receives one whole reply (all lines of a multi-line reply, as far as the
// buffer holds) into `buffer`. Returns the byte count, 0 when the server
// closed the connection first, -1 on an error or when no complete reply
// came within `timeoutMs`.
long ReceiveReply(int socket, char* buffer, std::size_t size, int timeoutMs);

// The number in the first three characters of a reply (0 when none).
int ReplyCode(std::string_view reply);

}  // namespace qv::smtp
