// One stored database line: unscrambled, then parsed as a record when long
// enough, and its categories offered as the selection lists offer them.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "sitedb/Scramble.h"
#include "sitedb/SiteParser.h"
#include "sitedb/SiteSelection.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::string_view stored(reinterpret_cast<const char*>(data), size);
    std::string plain = qv::UnscrambleLine(stored);
    // The input read as a plain line as well: the parser meets any text.
    for (std::string_view line : {std::string_view(plain), stored}) {
        if (line.size() <= qv::kShortLineLimit) continue;
        auto record = qv::ParseSiteLine(line.substr(0, qv::kMaxPlainLine));
        if (record) qv::OffersCategoryChoice(*record);
    }
    std::string again;
    qv::ScrambleLine(plain, again);
    return 0;
}
