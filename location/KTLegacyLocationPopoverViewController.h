#pragma once

#include "platform/location/LocalSearch.h"
#include "platform/location/LocalSearchCompletion.h"
#include "platform/location/LocationManagerDelegate.h"
#include "platform/location/MapItem.h"
#include "platform/location/MapViewDelegate.h"
#include "platform/ui/table/TableViewDataSource.h"
#include "platform/ui/table/TableViewDelegate.h"
#include "toolkit/KTBasePermissionsViewDelegate.h"
#include "toolkit/KTBasePopoverViewController.h"
#include "toolkit/KTImageView.h"
#include "toolkit/KTSlider.h"
#include "toolkit/KTTextField.h"
#include "location/KTLocationAccessRequestView.h"
#include "location/KTLocationSearchField.h"
#include "platform/location/MapView.h"
#include "platform/ui/scroll/ScrollView.h"
#include "platform/ui/table/TableView.h"

#include <QPointer>
#include <QRectF>
#include <QString>

#include <memory>
#include <optional>
#include <variant>
#include <vector>

class KTReminderObject;

namespace platform::location {
class LocationManager;
} // namespace platform::location

namespace platform::ui {
class TableColumn;
} // namespace platform::ui

// What the picker's list shows below its first row: a recent search, a
// search result or a suggestion.
using KTLocationObject = std::variant<QString, platform::location::MapItem, platform::location::LocalSearchCompletion>;

// The location picker: a search field with recent searches, a list of
// results under a first row for the current location, a map of the chosen
// place with the activation ring, and a radius slider; the permission card
// takes its place while the application may not use the user's location.
// Every choice is written into the reminder at once; nothing is saved.
// This class searches when the user presses Return; KTLocationPopoverViewController
// adds suggestions while typing. It always asks its host for 390 points of
// height. Main thread only; searches that finish after the controller is
// gone do nothing.
class KTLegacyLocationPopoverViewController : public KTBasePopoverViewController,
                                              public KTBasePermissionsViewDelegate,
                                              public platform::location::LocationManagerDelegate,
                                              public platform::location::MapViewDelegate,
                                              public platform::ui::TableViewDataSource,
                                              public platform::ui::TableViewDelegate {
    Q_OBJECT

public:
    static constexpr double kHeight = 390;
    static constexpr double _mapPadding = 20;
    // The area a search favours, around the last fix.
    static constexpr double kSearchRegionMeters = 10000;
    static constexpr double kLocationAccuracyMeters = 1000;
    static constexpr double kDistanceFilterMeters = 1000;
    static constexpr int kMaximumRecents = 5;
    static const QString kRecentsAutosaveName;
    static const QString kReusablePinIdentifier;
    static const QString kPinTint;

    // Holds the reminder weakly: the editor owns it.
    explicit KTLegacyLocationPopoverViewController(const std::shared_ptr<KTReminderObject>& reminder);
    ~KTLegacyLocationPopoverViewController() override;

    // The base's build, then the location manager, the recents, the
    // permission state and the reminder's place.
    void viewDidLoad() override;
    void addViews() override;
    void addConstraints() override;
    // Sent by the host once the popover shows: frames the map and asks for the height.
    void viewDidAppear();

    // The list's entries below its first row; reloads the list.
    const std::vector<KTLocationObject>& locationObjects() const { return _locationObjects; }
    void onSetLocationObjects(std::vector<KTLocationObject> objects);
    // The place on the map; none shows the list.
    const std::optional<platform::location::MapItem>& mapItem() const { return _mapItem; }
    void onSetMapItem(const std::optional<platform::location::MapItem>& mapItem);

    // KTBasePermissionsViewDelegate: asks the system when it has not been
    // asked yet, otherwise opens the desktop's location settings.
    void requestAccessWithView(KTBasePermissionsView& view) override;

    // LocationManagerDelegate.
    void didUpdateLocations(platform::location::LocationManager& manager,
                            const std::vector<platform::location::Location>& locations) override;
    void didChangeAuthorizationStatus(platform::location::LocationManager& manager,
                                      platform::location::AuthorizationStatus status) override;

    // The list.
    int numberOfRowsInTableView(platform::ui::TableView& tableView) override;
    double heightOfRow(platform::ui::TableView& tableView, int row) override;
    platform::ui::TableCellView* viewForTableColumn(platform::ui::TableView& tableView,
                                                    platform::ui::TableColumn* column, int row) override;
    bool shouldSelectRow(platform::ui::TableView& tableView, int row) override;

    // MapViewDelegate: the tinted pin, reused by its identifier.
    platform::location::PinAnnotationView* viewForAnnotation(platform::location::MapView& mapView,
                                                             const platform::location::Annotation& annotation) override;

    // The search field's reports.
    void controlTextDidBeginEditing();
    void controlTextDidChange();
    // Return in the search field: stops what runs and searches; answers NO
    // so that the field records the search.
    bool insertNewline();

    // Choosing a row of the list (a click; outside the rows nothing).
    void _didClickRow();
    // The slider moved.
    void _onSliderChange();
    // The search field's clear button.
    void _didClearLocation();

    KTLocationSearchField* searchField() const { return _searchField; }
    platform::ui::ScrollView* scrollView() const { return _scrollView; }
    platform::ui::TableView* tableView() const { return _tableView; }
    platform::location::MapView* mapView() const { return _mapView; }
    KTImageView* activationRing() const { return _activationRing; }
    KTTextField* distanceLabel() const { return _distanceLabel; }
    KTTextField* distanceValue() const { return _distanceValue; }
    KTSlider* slider() const { return _slider; }
    // The source of the places, at the foot of the list and of the map.
    KTTextField* creditLabel() const { return _creditLabel; }
    KTLocationAccessRequestView* locationAccessView() const { return _locationAccessView; }
    platform::location::LocationManager* locationManager() const { return _locationManager.get(); }
    platform::location::LocalSearch* localSearch() const { return _localSearch.get(); }
    // The circle of the radius around the place that framed the map last.
    const std::optional<QRectF>& circle() const { return _circle; }

protected:
    // Stops the searches under way.
    virtual void cancelSearches();
    // The query text changed; nothing here.
    virtual void searchFieldDidUpdate();

    std::shared_ptr<KTReminderObject> reminder() const { return _reminder.lock(); }

private:
    void _configureViewsForPermissions();
    void _configureForReminder();
    std::optional<platform::location::MapItem> _mapItemForReminder() const;
    void _updateAnnotations();
    void _updateViewsForSearch(bool searching, bool animated);
    void _updateLabels();
    void _updateMap();
    void _runLocalSearch();
    void _startSearch(platform::location::LocalSearchRequest request, bool firstItemOnly);
    void _onCurrentLocationSelected();
    void _didSelectMapItem(const platform::location::MapItem& mapItem);
    void _didSelectRecentSearch(const QString& recentSearch);
    void _didSelectLocation(const platform::location::LocalSearchCompletion& completion);
    void _toggleLocationPromptWithVisibility(bool visible, bool isUpdatingPermissions);
    void _updatePopoverSize();
    std::vector<QWidget*> _mapSide() const;
    std::vector<QWidget*> _permissionHiddenViews() const;

    std::weak_ptr<KTReminderObject> _reminder;
    std::vector<KTLocationObject> _locationObjects;
    std::optional<platform::location::MapItem> _mapItem;
    std::optional<QRectF> _circle;
    std::unique_ptr<platform::location::LocationManager> _locationManager;
    std::unique_ptr<platform::location::LocalSearch> _localSearch;
    // The current-location row was chosen before the first fix: it takes the fix when it comes.
    bool _awaitingCurrentLocation = false;
    // Which side the last switch between the list and the map chose.
    bool _searching = true;
    QPointer<KTLocationSearchField> _searchField;
    QPointer<platform::ui::ScrollView> _scrollView;
    QPointer<platform::ui::TableView> _tableView;
    QPointer<platform::location::MapView> _mapView;
    QPointer<KTImageView> _activationRing;
    QPointer<KTTextField> _distanceLabel;
    QPointer<KTTextField> _distanceValue;
    QPointer<KTSlider> _slider;
    QPointer<KTTextField> _creditLabel;
    QPointer<KTLocationAccessRequestView> _locationAccessView;
};
