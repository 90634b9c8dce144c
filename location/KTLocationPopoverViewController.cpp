/*
 * Adds live suggestions to the base picker by passing the search text to a completer and turning
 * its results into list entries. The completer reports back through the delegate set in
 * viewDidLoad().
 */
#include "location/KTLocationPopoverViewController.h"

#include "location/KTLocationSearchField.h"
#include "platform/location/LocalSearchCompleter.h"

KTLocationPopoverViewController::KTLocationPopoverViewController(const std::shared_ptr<KTReminderObject>& reminder)
    : KTLegacyLocationPopoverViewController(reminder)
{
}

KTLocationPopoverViewController::~KTLocationPopoverViewController() = default;

void KTLocationPopoverViewController::viewDidLoad()
{
    // The completer does not exist during the base's load; the null checks in the two overrides
    // below cover calls made before it does.
    KTLegacyLocationPopoverViewController::viewDidLoad();
    _searchCompleter = std::make_unique<platform::location::LocalSearchCompleter>();
    _searchCompleter->setDelegate(this);
}

void KTLocationPopoverViewController::completerDidUpdateResults(platform::location::LocalSearchCompleter& completer)
{
    // Wraps each completion in the list's variant type; an empty result set empties the list.
    std::vector<KTLocationObject> suggestions(completer.results().begin(), completer.results().end());
    onSetLocationObjects(std::move(suggestions));
}

void KTLocationPopoverViewController::cancelSearches()
{
    KTLegacyLocationPopoverViewController::cancelSearches();
    if (_searchCompleter) {
        _searchCompleter->cancel();
    }
}

void KTLocationPopoverViewController::searchFieldDidUpdate()
{
    if (_searchCompleter) {
        _searchCompleter->setQueryFragment(searchField()->text());
    }
}
