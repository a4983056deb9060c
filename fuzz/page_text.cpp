// An answer page's text with its markup removed, as it arrives: in pieces
// of any size, a tag possibly split between two of them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "net/HttpTransaction.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte chooses the piece size, the rest is the page.
    const std::size_t pieceSize = 1 + data[0] % 64;
    const char* page = reinterpret_cast<const char*>(data + 1);
    const std::size_t pageSize = size - 1;
    bool inTag = false;
    std::string text;
    for (std::size_t at = 0; at < pageSize; at += pieceSize) {
        std::string piece(page + at, std::min(pieceSize, pageSize - at));
        qv::RemoveMarkup(piece, inTag);
        if (piece.size() > pieceSize) __builtin_trap();  // removing markup never adds text
        text += piece;
    }
    return 0;
}
