// The trickling targets: an answer that arrives a byte at a time, the way a
// slow or hostile server sends it.
#include "PracticeSides.h"

namespace practice {

bool SendTrickling(Connection& connection, std::string_view data, int64_t pauseMs, StopSignal& stop) {
    for (std::size_t i = 0; i < data.size(); ++i) {
        if (!connection.Send(data.substr(i, 1))) return false;
        if (i + 1 < data.size() && pauseMs > 0 && !stop.Sleep(pauseMs)) return false;
    }
    return true;
}

}  // namespace practice
