#pragma once

#include "platform/location/Gazetteer.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace platform::location {

// One suggestion of the completer: a place of the gazetteer, its name as
// the title with the part the query matched, and its address as the subtitle.
struct LocalSearchCompletion {
    QString title;
    // Ranges of the title the query matched, for bold type.
    std::vector<TextRange> titleHighlightRanges;
    QString subtitle;
    // The place it stands for, in the gazetteer it came from.
    std::shared_ptr<const Gazetteer> gazetteer;
    std::uint32_t place = 0;
};

} // namespace platform::location
