#pragma once

#include <QString>
#include <QStringView>

#include <utility>
#include <vector>

namespace platform::location {

// The form in which place names are compared: lower case (Unicode case
// folding), accents and other combining marks taken off ("São" reads
// "sao"), dashes and runs of white space as one space, other punctuation
// ("St." and "Ra's") left out, and no leading space. Any thread.
class SearchFolding {
public:
    SearchFolding() = delete;

    static QString fold(QStringView text);
    // The same, with, for every character of the folded text, the range
    // [first, second) of the text it came from (UTF-16 indexes).
    static QString fold(QStringView text, std::vector<std::pair<int, int>>& origins);
};

} // namespace platform::location
