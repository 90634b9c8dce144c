#pragma once

#include "location/KTLegacyLocationPopoverViewController.h"
#include "platform/location/LocalSearchCompleterDelegate.h"

#include <memory>

namespace platform::location {
class LocalSearchCompleter;
}

// The location picker with suggestions while the user types: every change
// of the search text goes to the completer, and each set of its results
// replaces the list's entries. Main thread only.
class KTLocationPopoverViewController : public KTLegacyLocationPopoverViewController,
                                        public platform::location::LocalSearchCompleterDelegate {
    Q_OBJECT

public:
    explicit KTLocationPopoverViewController(const std::shared_ptr<KTReminderObject>& reminder);
    ~KTLocationPopoverViewController() override;

    // The base's, then the completer.
    void viewDidLoad() override;

    void completerDidUpdateResults(platform::location::LocalSearchCompleter& completer) override;

    platform::location::LocalSearchCompleter* searchCompleter() const { return _searchCompleter.get(); }

protected:
    // The base's, and the completer's query.
    void cancelSearches() override;
    // The text becomes the completer's query fragment.
    void searchFieldDidUpdate() override;

private:
    std::unique_ptr<platform::location::LocalSearchCompleter> _searchCompleter;
};
