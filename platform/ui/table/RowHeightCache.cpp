/*
 * Finds a row's height by object, text, width and font, and runs the caller's measure on a miss.
 * Each object's entries stand in order of use, which decides both what height() drops and what
 * latestHeight() answers.
 */
#include "platform/ui/table/RowHeightCache.h"

#include <algorithm>

namespace platform::ui {

double RowHeightCache::height(const Key& key, const std::function<double()>& measure)
{
    std::vector<Entry>& entries = _entries[key.object];
    const auto found = std::find_if(entries.begin(), entries.end(), [&](const Entry& entry) {
        return entry.width == key.width && entry.text == key.text && entry.font == key.font;
    });
    if (found != entries.end()) {
        // The entry used last stands last: it is the object's latest height and the last to go.
        std::rotate(found, found + 1, entries.end());
        return entries.back().height;
    }
    // The reference into the map is held across this call, so measure must not remove the object
    // or clear the cache.
    const double height = measure();
    if (entries.size() >= entriesPerObject) {
        entries.erase(entries.begin());
    }
    entries.push_back({key.text, key.width, key.font, height});
    return height;
}

std::optional<double> RowHeightCache::latestHeight(const void* object) const
{
    const auto found = _entries.find(object);
    // height() creates the object's vector before it measures, so an empty one can be met here.
    if (found == _entries.end() || found->second.empty()) {
        return std::nullopt;
    }
    return found->second.back().height;
}

void RowHeightCache::removeObject(const void* object)
{
    _entries.erase(object);
}

void RowHeightCache::clear()
{
    _entries.clear();
}

std::size_t RowHeightCache::size() const
{
    std::size_t count = 0;
    for (const auto& [object, entries] : _entries) {
        count += entries.size();
    }
    return count;
}

} // namespace platform::ui
