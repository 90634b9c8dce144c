#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

namespace platform::ui {

// Row heights kept per row object (a record, by identity) together with
// what they were measured from: the text, the width and the font. A height
// is measured again only when one of those changed, so a table whose rows
// are re-noted after a resize that kept the text width measures nothing.
// A few measurements are kept per object, for a window resized back and
// forth. Main thread only.
class RowHeightCache {
public:
    // Measurements kept per object, the one used longest ago dropped first.
    static constexpr std::size_t entriesPerObject = 4;

    struct Key {
        const void* object = nullptr;
        QString text;
        double width = 0;
        // Any text that tells the font apart: family, size and weight.
        QString font;
    };

    // The kept height for the key, or what the measure returns, then kept.
    double height(const Key& key, const std::function<double()>& measure);
    // The object's height last measured or looked up, whatever its key; none before the first.
    std::optional<double> latestHeight(const void* object) const;
    // Forgets the object's heights, for an object that goes.
    void removeObject(const void* object);
    void clear();
    // How many measurements are kept.
    std::size_t size() const;

private:
    struct Entry {
        QString text;
        double width;
        QString font;
        double height;
    };

    std::unordered_map<const void*, std::vector<Entry>> _entries;
};

} // namespace platform::ui
