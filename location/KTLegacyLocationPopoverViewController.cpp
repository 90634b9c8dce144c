/*
 * Lets the user pick a reminder's place and activation radius in a popover. The list, fed by
 * recent searches or search answers, and the map with its slider share one area, and
 * _updateViewsForSearch() fades between them while _searching records which side is current. A
 * picked place goes through onSetMapItem(), which shows it, and then _didSelectMapItem(), which
 * writes it to the reminder. Searches and location fixes arrive later through callbacks, so a
 * click on the current-location row may have to wait for one. A permission card hides both sides
 * while location access is not granted.
 */
#include "location/KTLegacyLocationPopoverViewController.h"

#include "location/KTCurrentLocationTableViewCell.h"
#include "location/KTLocationAccessRequestView.h"
#include "location/KTLocationManager.h"
#include "location/KTLocationSearchField.h"
#include "location/KTLocationTableViewCell.h"
#include "location/KTRecentSearchTableViewCell.h"
#include "model/KTReminderObject.h"
#include "platform/core/TextFormat.h"
#include "platform/location/LocationManager.h"
#include "platform/location/LocationSettings.h"
#include "platform/location/MapProjection.h"
#include "platform/location/MapView.h"
#include "platform/location/PinAnnotationView.h"
#include "platform/strings/Localized.h"
#include "platform/ui/animation/AnimationContext.h"
#include "platform/ui/image/Image.h"
#include "platform/ui/scroll/ScrollView.h"
#include "platform/ui/table/TableColumn.h"
#include "platform/ui/table/TableView.h"
#include "toolkit/KTBasePopoverViewControllerDelegate.h"
#include "toolkit/KTColor.h"
#include "toolkit/KTFont.h"
#include "toolkit/KTImageView.h"
#include "toolkit/KTScroller.h"
#include "toolkit/KTSlider.h"
#include "toolkit/KTTextField.h"

#include <QSignalBlocker>

#include <cmath>

namespace {

using platform::Localized;
using platform::location::MapItem;
using platform::ui::Attribute;
using platform::ui::View;

constexpr double kSearchFieldTop = 20;
constexpr double kSideInset = 20;
constexpr double kSearchFieldHeight = 24;
constexpr double kListGap = 10;
constexpr double kMapGap = 20;
constexpr double kMapHeight = 240;
constexpr double kMapCornerRadius = 6;
constexpr double kMapBorderWidth = 1;
constexpr double kLabelGap = 20;
constexpr double kSliderGap = 8;
constexpr double kListBottomInset = 20;
constexpr double kSearchFontSize = 13;
constexpr double kLabelFontSize = 11;
constexpr double kValueFontSize = 13;
constexpr double kLabelKerning = 2;
constexpr double kLowPriority = 250;
constexpr double kSwitchDuration = 0.2;
constexpr double kCreditFontSize = 9;
constexpr double kCreditBottom = 4;
const auto kCreditColor = QStringLiteral("#919191");
const auto kTextColor = QStringLiteral("#333333");
const auto kMapBorderColor = QStringLiteral("#a8a8a8");
const auto kColumnIdentifier = QStringLiteral("column1");

// release() gives up ownership, so the raw pointer belongs to whoever calls the factory.
template <typename Cell> platform::ui::TableReusableView* makeCell()
{
    return KTBaseThumbnailTableViewCell::make<Cell>().release();
}

} // namespace

const QString KTLegacyLocationPopoverViewController::kRecentsAutosaveName = QStringLiteral("ktRecentAutosavesName");
const QString KTLegacyLocationPopoverViewController::kReusablePinIdentifier = QStringLiteral("ktReusablePinView");
const QString KTLegacyLocationPopoverViewController::kPinTint = QStringLiteral("#8269A8");

KTLegacyLocationPopoverViewController::KTLegacyLocationPopoverViewController(
    const std::shared_ptr<KTReminderObject>& reminder)
    : _reminder(reminder)
{
}

KTLegacyLocationPopoverViewController::~KTLegacyLocationPopoverViewController()
{
    // The table and the map ask their delegate while they go; the controller is no longer one.
    if (_tableView) {
        _tableView->setDataSource(nullptr);
        _tableView->setDelegate(nullptr);
    }
    if (_mapView) {
        _mapView->setDelegate(nullptr);
    }
}

// The order matters. The base call comes first because the search field is used right after it.
// The location manager must exist before the permission step, which may start it. The reminder
// comes last, since showing its place asks whether the permission card is hidden, and that is
// settled one step earlier.
void KTLegacyLocationPopoverViewController::viewDidLoad()
{
    KTBasePopoverViewController::viewDidLoad();
    _locationManager = std::make_unique<platform::location::LocationManager>();
    _locationManager->setDelegate(this);
    _locationManager->setDesiredAccuracy(kLocationAccuracyMeters);
    _locationManager->setDistanceFilter(kDistanceFilterMeters);
    std::vector<KTLocationObject> recents;
    // Recents go into the list as plain strings; the type held in each object later decides the
    // row's height, its cell and what a click does.
    for (const QString& recent : _searchField->recentSearches()) {
        recents.emplace_back(recent);
    }
    onSetLocationObjects(std::move(recents));
    _configureViewsForPermissions();
    _configureForReminder();
}

void KTLegacyLocationPopoverViewController::addViews()
{
    KTBasePopoverViewController::addViews();
    View& root = View::of(*view());

    _locationAccessView = KTBasePermissionsView::make<KTLocationAccessRequestView>().release();
    _locationAccessView->setDelegate(this);
    root.addSubview(*_locationAccessView);

    _scrollView = new platform::ui::ScrollView;
    _scrollView->setVerticalScroller(new KTScroller);
    _scrollView->setHasVerticalScroller(true);
    _scrollView->setBackgroundColor(Qt::transparent);
    _scrollView->setContentInsets(QMarginsF(0, 0, 0, kListBottomInset));
    _scrollView->setScrollerInsets(QMarginsF(0, 0, 0, -kListBottomInset));
    _tableView = new platform::ui::TableView;
    _tableView->setBackgroundColor(Qt::transparent);
    _tableView->addTableColumn(std::make_unique<platform::ui::TableColumn>(kColumnIdentifier));
    _tableView->setSelectionHighlightStyle(platform::ui::SelectionHighlightStyle::None);
    _tableView->setDataSource(this);
    _tableView->setDelegate(this);
    _tableView->registerViewFactory(KTCurrentLocationTableViewCell::kIdentifier,
                                    makeCell<KTCurrentLocationTableViewCell>);
    _tableView->registerViewFactory(KTRecentSearchTableViewCell::kIdentifier, makeCell<KTRecentSearchTableViewCell>);
    _tableView->registerViewFactory(KTLocationTableViewCell::kIdentifier, makeCell<KTLocationTableViewCell>);
    _tableView->setAction([this](platform::ui::TableView&) { _didClickRow(); });
    _scrollView->setDocumentView(_tableView);
    // Low resistance on both axes lets the list be squeezed below the size of its content, so that
    // many rows or a long title do not push the popover's layout apart.
    for (View* compressible : {static_cast<View*>(_scrollView.data()), static_cast<View*>(_tableView.data())}) {
        compressible->setContentCompressionResistancePriority(kLowPriority, Qt::Horizontal);
        compressible->setContentCompressionResistancePriority(kLowPriority, Qt::Vertical);
    }
    root.addSubview(*_scrollView);

    // GeoNames' licence asks for the credit wherever its places show.
    _creditLabel = new KTTextField;
    _creditLabel->setFont(KTFont::appFontOfSize(kCreditFontSize));
    KTColor::setTextColor(*_creditLabel, KTColor::colorFromHexString(kCreditColor));
    _creditLabel->setText(Localized(QStringLiteral("Location_Data_Credit")));
    _creditLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The credit lies over the bottom of the list, so clicks on it have to reach the rows beneath.
    _creditLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    root.addSubview(*_creditLabel);

    _searchField = new KTLocationSearchField;
    _searchField->setFont(KTFont::appFontOfSize(kSearchFontSize));
    KTColor::setTextColor(*_searchField, KTColor::colorFromHexString(kTextColor), QPalette::Text);
    _searchField->setMaximumRecents(kMaximumRecents);
    _searchField->setRecentsAutosaveName(kRecentsAutosaveName);
    // Focus brings the list back, typing drops pending work, and the return key starts the search.
    // Clearing the field also clears the place from the reminder.
    connect(_searchField, &KTLocationSearchField::editingBegan, this,
            &KTLegacyLocationPopoverViewController::controlTextDidBeginEditing);
    connect(_searchField, &KTLocationSearchField::userChangedText, this,
            &KTLegacyLocationPopoverViewController::controlTextDidChange);
    connect(_searchField, &KTLocationSearchField::clearPressed, this,
            &KTLegacyLocationPopoverViewController::_didClearLocation);
    _searchField->setReturnHandler([this] { return insertNewline(); });
    root.addSubview(*_searchField);

    _mapView = new platform::location::MapView;
    _mapView->setDelegate(this);
    _mapView->setCornerRadius(kMapCornerRadius);
    _mapView->setBorderWidth(kMapBorderWidth);
    _mapView->setBorderColor(KTColor::colorFromHexString(kMapBorderColor));
    root.addSubview(*_mapView);

    _activationRing = new KTImageView;
    _activationRing->setImage(platform::ui::Image::named(QStringLiteral("activationRing")));
    // The ring is drawn on top of the map and would otherwise swallow the mouse events meant for
    // it.
    _activationRing->setAttribute(Qt::WA_TransparentForMouseEvents);
    root.addSubview(*_activationRing);

    _distanceLabel = new KTTextField;
    QFont labelFont = KTFont::appFontOfSize(kLabelFontSize);
    labelFont.setLetterSpacing(QFont::AbsoluteSpacing, kLabelKerning);
    _distanceLabel->setFont(labelFont);
    KTColor::setTextColor(*_distanceLabel, KTColor::colorFromHexString(kTextColor));
    _distanceLabel->setText(Localized(QStringLiteral("Card_Activation_Distance_Label")).toUpper());
    _distanceLabel->setContentCompressionResistancePriority(kLowPriority, Qt::Horizontal);
    _distanceLabel->setContentHuggingPriority(kLowPriority, Qt::Horizontal);
    root.addSubview(*_distanceLabel);

    _distanceValue = new KTTextField;
    _distanceValue->setFont(KTFont::appFontOfSize(kValueFontSize));
    KTColor::setTextColor(*_distanceValue, KTColor::colorFromHexString(kTextColor));
    _distanceValue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    root.addSubview(*_distanceValue);

    _slider = new KTSlider;
    // The range is set before valueChanged is connected. A QSlider starts at 0, so a minimum above
    // 0 moves its value and emits the signal; connected earlier, that would write the minimum into
    // the reminder as if the user had chosen it.
    _slider->setRange(static_cast<int>(KTLocationManager::minimumActivationDistanceInMeters()),
                      static_cast<int>(KTLocationManager::maximumActivationDistanceInMeters()));
    _slider->setContentCompressionResistancePriority(kLowPriority, Qt::Horizontal);
    _slider->setContentHuggingPriority(kLowPriority, Qt::Horizontal);
    connect(_slider, &QSlider::valueChanged, this, &KTLegacyLocationPopoverViewController::_onSliderChange);
    root.addSubview(*_slider);
}

void KTLegacyLocationPopoverViewController::addConstraints()
{
    KTBasePopoverViewController::addConstraints();
    View& root = View::of(*view());

    _locationAccessView->pin(Attribute::Width, root);
    _locationAccessView->pin(Attribute::Height, root);
    _locationAccessView->center(root);

    KTLocationSearchField& field = *_searchField;
    field.pin(Attribute::Top, root, kSearchFieldTop);
    field.pin(Attribute::Left, root, kSideInset);
    field.pin(Attribute::Right, root, -kSideInset);
    field.pinHeight(kSearchFieldHeight);

    // The list and the map both hang from the search field and overlap. That works because one of
    // them is faded out and hidden once a switch has ended.
    platform::ui::ScrollView& list = *_scrollView;
    (list.topAnchor() == field.bottomAnchor() + kListGap)->setActive(true);
    list.pin(Attribute::Left, root);
    list.pin(Attribute::Right, root);
    list.pin(Attribute::Bottom, root);

    KTTextField& credit = *_creditLabel;
    credit.pin(Attribute::Right, root, -kSideInset);
    credit.pin(Attribute::Bottom, root, -kCreditBottom);

    // With the field at 20 and 24 high, its bottom is at 44. The map therefore runs from 64 to
    // 304, the two distance texts start at 324, and the list behind starts at 54.
    platform::location::MapView& map = *_mapView;
    (map.topAnchor() == field.bottomAnchor() + kMapGap)->setActive(true);
    map.pin(Attribute::Left, field);
    map.pin(Attribute::Right, field);
    map.pinHeight(kMapHeight);

    KTImageView& ring = *_activationRing;
    // The ring keeps the same _mapPadding from the map's top and bottom that _updateMap() hands to
    // the map for the circle, so the two have to change together. Its side is the map's height
    // less twice the padding, and the radius changes the map's zoom, not the ring.
    ring.setTopConstraint(ring.pin(Attribute::Top, map, _mapPadding));
    ring.setBottomConstraint(ring.pin(Attribute::Bottom, map, -_mapPadding));
    (ring.widthAnchor() == ring.heightAnchor())->setActive(true);
    ring.pin(Attribute::CenterX, map);

    // Both texts span the same line over the full width; they stay apart because the value is
    // aligned to the right.
    for (KTTextField* text : {_distanceLabel.data(), _distanceValue.data()}) {
        (text->topAnchor() == map.bottomAnchor() + kLabelGap)->setActive(true);
        text->pin(Attribute::Left, field);
        text->pin(Attribute::Right, field);
    }

    KTSlider& slider = *_slider;
    (slider.topAnchor() == _distanceLabel->bottomAnchor() + kSliderGap)->setActive(true);
    slider.pin(Attribute::Left, field);
    slider.pin(Attribute::Right, field);
}

// Frames the circle again now that the popover is on screen, and asks the host for the height.
void KTLegacyLocationPopoverViewController::viewDidAppear()
{
    _updateMap();
    _updatePopoverSize();
}

// The row count is derived from this vector, so the table has to reload whenever it is replaced.
// The table may not exist yet if this is called before the views are built.
void KTLegacyLocationPopoverViewController::onSetLocationObjects(std::vector<KTLocationObject> objects)
{
    _locationObjects = std::move(objects);
    if (_tableView) {
        _tableView->reloadData();
    }
}

// Shows a place, or none, without writing to the reminder, which is why _configureForReminder()
// can use it for the stored place. Having a place fades to the map, and having none switches to
// the list at once. The height is requested here only for the empty case; after a pick
// _didSelectMapItem() requests it, and for a stored place viewDidAppear() does.
void KTLegacyLocationPopoverViewController::onSetMapItem(const std::optional<MapItem>& mapItem)
{
    _mapItem = mapItem;
    _updateAnnotations();
    _updateViewsForSearch(!_mapItem, _mapItem.has_value());
    if (!_mapItem) {
        _updatePopoverSize();
    }
}

// While access can still be asked for, starting the updates is enough, and the answer comes back
// through didChangeAuthorizationStatus(). Otherwise the choice can be changed only in the system's
// settings.
void KTLegacyLocationPopoverViewController::requestAccessWithView(KTBasePermissionsView&)
{
    if (KTLocationManager::shouldAskForLocationAccess()) {
        _locationManager->startUpdatingLocation();
    } else {
        platform::location::LocationSettings::openSystemLocationSettings();
    }
}

void KTLegacyLocationPopoverViewController::didUpdateLocations(platform::location::LocationManager& manager,
                                                               const std::vector<platform::location::Location>&)
{
    // One fix is enough, so the updates stop at the first. If the current-location row was clicked
    // before there was a fix, that click is finished now; it reads the position from the manager,
    // not from the argument.
    manager.stopUpdatingLocation();
    if (_awaitingCurrentLocation) {
        _onCurrentLocationSelected();
    }
}

void KTLegacyLocationPopoverViewController::didChangeAuthorizationStatus(platform::location::LocationManager&,
                                                                         platform::location::AuthorizationStatus status)
{
    // Any status but Authorized brings up the card, including one that comes while the popover is
    // already in use.
    _toggleLocationPromptWithVisibility(status != platform::location::AuthorizationStatus::Authorized, true);
}

int KTLegacyLocationPopoverViewController::numberOfRowsInTableView(platform::ui::TableView&)
{
    // Row 0 is the fixed current-location row, so row r shows object r - 1. Three objects give
    // four rows, and row 3 shows the object at index 2.
    return static_cast<int>(_locationObjects.size()) + 1;
}

double KTLegacyLocationPopoverViewController::heightOfRow(platform::ui::TableView&, int row)
{
    // The test for row <= 0 must come first: a negative row cast to size_t would turn into a huge
    // index. Rows past the end are treated like row 0 instead of reading outside the vector.
    if (row <= 0 || static_cast<std::size_t>(row) > _locationObjects.size()) {
        return KTCurrentLocationTableViewCell::kHeight;
    }
    return std::holds_alternative<QString>(_locationObjects[static_cast<std::size_t>(row) - 1])
               ? KTRecentSearchTableViewCell::kHeight
               : KTLocationTableViewCell::kHeight;
}

platform::ui::TableCellView*
KTLegacyLocationPopoverViewController::viewForTableColumn(platform::ui::TableView& tableView,
                                                          platform::ui::TableColumn*, int row)
{
    // The same bounds as in heightOfRow(), so that a row's cell and its height agree.
    if (row <= 0 || static_cast<std::size_t>(row) > _locationObjects.size()) {
        return dynamic_cast<platform::ui::TableCellView*>(
            tableView.makeView(KTCurrentLocationTableViewCell::kIdentifier));
    }
    const KTLocationObject& object = _locationObjects[static_cast<std::size_t>(row) - 1];
    if (const auto* recent = std::get_if<QString>(&object)) {
        auto* cell =
            dynamic_cast<KTRecentSearchTableViewCell*>(tableView.makeView(KTRecentSearchTableViewCell::kIdentifier));
        if (cell) {
            cell->onSetRecentSearch(*recent);
        }
        return cell;
    }
    auto* cell = dynamic_cast<KTLocationTableViewCell*>(tableView.makeView(KTLocationTableViewCell::kIdentifier));
    if (!cell) {
        return nullptr;
    }
    // What is neither a string nor a map item must be a search completion. std::get throws for
    // another type, so a new kind of object needs its own branch here and in _didClickRow().
    if (const auto* item = std::get_if<MapItem>(&object)) {
        cell->onSetMapItem(*item);
    } else {
        cell->onSetLocalSearchCompletion(std::get<platform::location::LocalSearchCompletion>(object));
    }
    return cell;
}

bool KTLegacyLocationPopoverViewController::shouldSelectRow(platform::ui::TableView&, int)
{
    return true;
}

platform::location::PinAnnotationView*
KTLegacyLocationPopoverViewController::viewForAnnotation(platform::location::MapView& mapView,
                                                         const platform::location::Annotation& annotation)
{
    platform::location::PinAnnotationView* pin = mapView.dequeueReusableAnnotationView(kReusablePinIdentifier);
    if (!pin) {
        pin = new platform::location::PinAnnotationView(annotation, kReusablePinIdentifier);
        pin->setCanShowCallout(true);
        pin->setAnimatesDrop(true);
        pin->setPinTintColor(KTColor::colorFromHexString(kPinTint));
    }
    // A reused pin still carries its former annotation, so this is set for new and reused pins
    // alike, while the look is set up just once, on creation.
    pin->setAnnotation(annotation);
    return pin;
}

void KTLegacyLocationPopoverViewController::controlTextDidBeginEditing()
{
    _updateViewsForSearch(true, true);
}

void KTLegacyLocationPopoverViewController::controlTextDidChange()
{
    // Typing gives up a click still waiting for a fix and cancels a running search, so that
    // neither replaces the list or the place under the user's hands. Typing starts no search here;
    // insertNewline() does.
    _awaitingCurrentLocation = false;
    cancelSearches();
    searchFieldDidUpdate();
}

bool KTLegacyLocationPopoverViewController::insertNewline()
{
    cancelSearches();
    _runLocalSearch();
    return false;
}

// The cancelled search object stays in place until _startSearch() replaces it, so calling this
// repeatedly or with no search is harmless.
void KTLegacyLocationPopoverViewController::cancelSearches()
{
    if (_localSearch) {
        _localSearch->cancel();
    }
}

void KTLegacyLocationPopoverViewController::searchFieldDidUpdate() {}

void KTLegacyLocationPopoverViewController::_didClickRow()
{
    const int row = _tableView->clickedRow();
    // A click that hits no row, or a row that has gone since, is ignored before the index is used.
    if (row < 0 || row >= numberOfRowsInTableView(*_tableView)) {
        return;
    }
    if (row == 0) {
        _onCurrentLocationSelected();
        return;
    }
    _awaitingCurrentLocation = false;
    // A copy, so that it stays valid even if handling the click replaces _locationObjects.
    const KTLocationObject object = _locationObjects[static_cast<std::size_t>(row) - 1];
    // A map item already has its coordinate and is taken at once. A recent search is run again and
    // refills the list, while a completion is looked up first and its first match taken.
    if (const auto* item = std::get_if<MapItem>(&object)) {
        onSetMapItem(*item);
        _didSelectMapItem(*item);
    } else if (const auto* recent = std::get_if<QString>(&object)) {
        _didSelectRecentSearch(*recent);
    } else {
        _didSelectLocation(std::get<platform::location::LocalSearchCompletion>(object));
    }
}

void KTLegacyLocationPopoverViewController::_onSliderChange()
{
    if (const std::shared_ptr<KTReminderObject> shown = reminder()) {
        // The lower bound keeps a negative value from wrapping when it is cast to an unsigned
        // type: -1 would become the largest 64-bit number.
        shown->setLocationActivationRadius(static_cast<std::uint64_t>(std::max(0, _slider->value())));
    }
    _updateLabels();
    _updateMap();
}

void KTLegacyLocationPopoverViewController::_didClearLocation()
{
    _awaitingCurrentLocation = false;
    _searchField->setText(QString());
    // The place has to go before _updateViewsForSearch() runs, because that calls _updateLabels(),
    // which would write the old place's name back into the field just emptied.
    _mapItem.reset();
    std::vector<KTLocationObject> recents;
    for (const QString& recent : _searchField->recentSearches()) {
        recents.emplace_back(recent);
    }
    _locationObjects = std::move(recents);
    if (const std::shared_ptr<KTReminderObject> shown = reminder()) {
        // Latitude and longitude both at 0 mean no place, as _mapItemForReminder() reads them. The
        // activation radius is left as it was.
        shown->setLocationLatitude(0);
        shown->setLocationLongitude(0);
        shown->setLocationName(std::nullopt);
    }
    _updateAnnotations();
    _tableView->reloadData();
    _updateViewsForSearch(true, true);
    cancelSearches();
}

void KTLegacyLocationPopoverViewController::_configureViewsForPermissions()
{
    // The first and last branches both show the card, but its action button differs, as
    // _toggleLocationPromptWithVisibility() asks again whether access can be requested. With
    // access, updates start right away so that a fix may be at hand for the first row and for the
    // search region.
    if (KTLocationManager::shouldAskForLocationAccess()) {
        _toggleLocationPromptWithVisibility(true, false);
    } else if (KTLocationManager::hasLocationAccess()) {
        _toggleLocationPromptWithVisibility(false, false);
        _locationManager->startUpdatingLocation();
    } else {
        _toggleLocationPromptWithVisibility(true, false);
    }
}

void KTLegacyLocationPopoverViewController::_configureForReminder()
{
    if (const std::shared_ptr<KTReminderObject> shown = reminder()) {
        // Showing the stored radius is no change of it.
        const QSignalBlocker quiet(_slider);
        // The stored radius is capped while it is still 64 bits wide, since a larger one might not
        // fit an int. The slider raises values below its minimum itself. It must be set before
        // onSetMapItem(), which frames the map by the slider's value.
        _slider->setValue(static_cast<int>(std::min<std::uint64_t>(
            shown->locationActivationRadius(), KTLocationManager::maximumActivationDistanceInMeters())));
    }
    onSetMapItem(_mapItemForReminder());
    _updateLabels();
}

std::optional<MapItem> KTLegacyLocationPopoverViewController::_mapItemForReminder() const
{
    const std::shared_ptr<KTReminderObject> shown = reminder();
    // Only the pair 0, 0 counts as no place: latitude 0 with longitude 10 is a valid point on the
    // equator and is shown.
    if (!shown || (shown->locationLatitude() == 0 && shown->locationLongitude() == 0)) {
        return std::nullopt;
    }
    return MapItem{shown->locationName(), {{shown->locationLatitude(), shown->locationLongitude()}, {}, {}}};
}

void KTLegacyLocationPopoverViewController::_updateAnnotations()
{
    // The old pin goes first, so the map carries at most one. A place without a name gets an empty
    // title.
    _mapView->removeAnnotations();
    if (_mapItem) {
        _mapView->setCenterCoordinate(_mapItem->placemark.coordinate);
        _mapView->addAnnotation({_mapItem->placemark.coordinate, _mapItem->name.value_or(QString())});
    }
}

std::vector<QWidget*> KTLegacyLocationPopoverViewController::_mapSide() const
{
    // The views that give way to the list. The credit label and the search field are not among
    // them, as they stay through a switch.
    return {_mapView, _slider, _distanceLabel, _distanceValue, _activationRing};
}

std::vector<QWidget*> KTLegacyLocationPopoverViewController::_permissionHiddenViews() const
{
    // Everything the permission card replaces: both sides of the switch plus the search field and
    // the credit.
    return {_searchField,   _scrollView,    _creditLabel, _mapView,
            _distanceLabel, _distanceValue, _slider,      _activationRing};
}

void KTLegacyLocationPopoverViewController::_updateViewsForSearch(bool searching, bool animated)
{
    // Recorded before the animation, because its end handler compares this with the value it
    // captured, and recorded even while the card shows, so that the right side appears when the
    // card goes.
    _searching = searching;
    // While the card shows, the views under it stay hidden; they come back with their alpha when it goes.
    if (_locationAccessView->isHidden()) {
        // The incoming side must be unhidden before the fade or it could not be seen coming in.
        // The outgoing side is hidden only when the fade has ended.
        if (searching) {
            _scrollView->setHidden(false);
        } else {
            for (QWidget* widget : _mapSide()) {
                widget->setHidden(false);
            }
        }
    }
    // The end handler can run after the popover has closed, so it holds a guarded pointer that
    // turns null with the controller.
    QPointer<KTLegacyLocationPopoverViewController> self(this);
    platform::ui::AnimationContext::runAnimationGroup(
        [this, searching, animated](platform::ui::AnimationContext& context) {
            context.setDuration(animated ? kSwitchDuration : 0);
            for (QWidget* widget : _mapSide()) {
                View::of(*widget).setAlpha(searching ? 0 : 1);
            }
            _scrollView->setAlpha(searching ? 1 : 0);
            View::of(*view()).layoutSubtreeIfNeeded();
        },
        [self, searching] {
            // A later switch may have turned back before this one ended: then its side stays.
            if (!self || self->_searching != searching) {
                return;
            }
            if (searching) {
                for (QWidget* widget : self->_mapSide()) {
                    widget->setHidden(true);
                }
            } else {
                self->_scrollView->setHidden(true);
            }
        });
    _updateLabels();
    _updateMap();
}

// The distance comes from the slider, not from the reminder, so the slider must be set first.
// Without a place, or with a place that has no name, the search field keeps its text.
void KTLegacyLocationPopoverViewController::_updateLabels()
{
    _distanceValue->setText(
        platform::formatText(Localized(QStringLiteral("Date_Activation_Distance_Format")), _slider->value()));
    if (_mapItem && _mapItem->name) {
        _searchField->setText(*_mapItem->name);
    }
}

void KTLegacyLocationPopoverViewController::_updateMap()
{
    if (!_mapItem) {
        return;
    }
    // The slider's value is the radius in metres, so the rectangle is twice that across: at 500 it
    // spans about 1000 metres. A larger radius therefore zooms the map out.
    _circle =
        platform::location::MapProjection::boundingMapRectForCircle(_mapItem->placemark.coordinate, _slider->value());
    _mapView->setVisibleMapRect(*_circle, _mapPadding);
}

void KTLegacyLocationPopoverViewController::_runLocalSearch()
{
    platform::location::LocalSearchRequest request;
    request.naturalLanguageQuery = _searchField->text();
    // Without a fix there is nowhere to favour: the most populous places come first, wherever they are.
    if (const std::optional<platform::location::Location>& fix = _locationManager->location()) {
        request.region = platform::location::CoordinateRegion::withDistance(fix->coordinate, kSearchRegionMeters,
                                                                            kSearchRegionMeters);
    }
    _startSearch(std::move(request), false);
}

// Replaces the previous search object. With firstItemOnly the first match becomes the reminder's
// place, and an empty answer changes nothing. Otherwise the matches replace the list, and an empty
// answer leaves just the current-location row.
void KTLegacyLocationPopoverViewController::_startSearch(platform::location::LocalSearchRequest request,
                                                         bool firstItemOnly)
{
    _localSearch = std::make_unique<platform::location::LocalSearch>(std::move(request));
    // The answer may come when the popover is already gone, so the handler checks the guarded
    // pointer before it touches anything.
    QPointer<KTLegacyLocationPopoverViewController> self(this);
    _localSearch->start([self, firstItemOnly](const platform::location::LocalSearchResponse& response) {
        if (!self) {
            return;
        }
        if (firstItemOnly) {
            if (!response.mapItems.empty()) {
                self->onSetMapItem(response.mapItems.front());
                self->_didSelectMapItem(response.mapItems.front());
            }
            return;
        }
        std::vector<KTLocationObject> results(response.mapItems.begin(), response.mapItems.end());
        self->onSetLocationObjects(std::move(results));
    });
}

void KTLegacyLocationPopoverViewController::_onCurrentLocationSelected()
{
    // Reached from a click on row 0 and, if that click had to wait, again from
    // didUpdateLocations() once there is a fix.
    const std::optional<platform::location::Location>& fix = _locationManager->location();
    if (!fix) {
        // Nothing to show yet: the row takes the first fix when it comes (asking for one if nothing does).
        _awaitingCurrentLocation = true;
        if (!_locationManager->isUpdating() && KTLocationManager::hasLocationAccess() &&
            !KTLocationManager::shouldAskForLocationAccess()) {
            _locationManager->startUpdatingLocation();
        }
        return;
    }
    _awaitingCurrentLocation = false;
    // The localized title serves as the place's name, so it ends up in the search field and in the
    // reminder. No address is looked up for the coordinate.
    const MapItem item{Localized(QStringLiteral("Current_Location_Placemark_Title")), {fix->coordinate, {}, {}}};
    onSetMapItem(item);
    _didSelectMapItem(item);
}

void KTLegacyLocationPopoverViewController::_didSelectMapItem(const MapItem& mapItem)
{
    // Writes the coordinate and the name together, so that a former name never stays with a new
    // position. A place without a name clears the stored one.
    if (const std::shared_ptr<KTReminderObject> shown = reminder()) {
        shown->setLocationLatitude(mapItem.placemark.coordinate.latitude);
        shown->setLocationLongitude(mapItem.placemark.coordinate.longitude);
        shown->setLocationName(mapItem.name);
    }
    _updatePopoverSize();
}

void KTLegacyLocationPopoverViewController::_didSelectRecentSearch(const QString& recentSearch)
{
    // The text is set first because _runLocalSearch() takes its query from the field.
    _searchField->setText(recentSearch);
    _runLocalSearch();
}

void KTLegacyLocationPopoverViewController::_didSelectLocation(
    const platform::location::LocalSearchCompletion& completion)
{
    // The request carries the completion itself instead of the field's text, and the first match
    // is taken without showing a list.
    platform::location::LocalSearchRequest request;
    request.completion = completion;
    _startSearch(std::move(request), true);
}

void KTLegacyLocationPopoverViewController::_toggleLocationPromptWithVisibility(bool visible,
                                                                                bool isUpdatingPermissions)
{
    // When access is lost, the popover goes back to the list side without a fade. This must happen
    // before the views are hidden, as it may unhide the list, which the loop below then hides
    // again.
    if (visible && isUpdatingPermissions) {
        _updateViewsForSearch(true, false);
    }
    _locationAccessView->setHidden(!visible);
    for (QWidget* widget : _permissionHiddenViews()) {
        widget->setHidden(visible);
    }
    // The loop above has just shown both sides, so the one not in use is hidden again here.
    if (!visible) {
        // The side the last switch put at alpha 0 stays hidden too, so that it takes no clicks.
        for (QWidget* widget : _mapSide()) {
            widget->setHidden(_searching);
        }
        _scrollView->setHidden(!_searching);
    }
    if (visible) {
        _locationAccessView->onSetShowActionButton(KTLocationManager::shouldAskForLocationAccess());
    }
}

void KTLegacyLocationPopoverViewController::_updatePopoverSize()
{
    // The list and the map side use the same fixed height. Without a host there is nobody to
    // resize.
    if (KTBasePopoverViewControllerDelegate* host = popoverDelegate()) {
        host->setPopoverHeight(kHeight);
    }
}
