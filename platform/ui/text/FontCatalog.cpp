/*
 * Turns a face name into a QFont. font() looks up the name, has ensureLoaded() bring the face into
 * the font database if needed, then builds the font from the entry. The record of files already
 * offered is shared by all catalogs in the process, while each catalog has its own names.
 */
#include "platform/ui/text/FontCatalog.h"

#include "platform/ui/text/Font.h"

#include <QDir>
#include <QFontDatabase>
#include <QSet>

#include <mutex>

namespace platform::ui {

namespace {

const QString kLatoFamily = QStringLiteral("Lato");
const QString kLatoDirectory = QStringLiteral("/usr/share/fonts/truetype/lato");

struct SystemFace {
    const char* faceName;
    const char* styleName;
    QFont::Weight weight;
    bool italic;
    // A bare file name; system() joins it to kLatoDirectory.
    const char* file;
};

// The original platform's interface faces, by weight; Lato has no face as
// light as "UltraLight", so that one takes Lato's next lighter, Thin.
constexpr SystemFace kSystemFaces[] = {
    {"AvenirNext-UltraLight", "Thin", QFont::ExtraLight, false, "Lato-Thin.ttf"},
    {"AvenirNext-Light", "Light", QFont::Light, false, "Lato-Light.ttf"},
    {"AvenirNext-Regular", "Regular", QFont::Normal, false, "Lato-Regular.ttf"},
    {"AvenirNext-Medium", "Medium", QFont::Medium, false, "Lato-Medium.ttf"},
    {"AvenirNext-DemiBold", "Semibold", QFont::DemiBold, false, "Lato-Semibold.ttf"},
    {"AvenirNext-Bold", "Bold", QFont::Bold, false, "Lato-Bold.ttf"},
    {"AvenirNext-LightItalic", "Light Italic", QFont::Light, true, "Lato-LightItalic.ttf"},
    {"AvenirNext-Italic", "Italic", QFont::Normal, true, "Lato-Italic.ttf"},
    {"AvenirNext-DemiBoldItalic", "Semibold Italic", QFont::DemiBold, true, "Lato-SemiboldItalic.ttf"},
    {"AvenirNext-BoldItalic", "Bold Italic", QFont::Bold, true, "Lato-BoldItalic.ttf"},
};

bool databaseHas(const FontFace& face)
{
    return QFontDatabase::styles(face.family).contains(face.styleName);
}

// Each file is offered to the database once: a file that is missing or
// holds other faces is not read again on every lookup.
bool ensureLoaded(const FontFace& face)
{
    // Checked before locking, so faces already known do not wait on the mutex.
    if (databaseHas(face)) {
        return true;
    }
    static std::mutex mutex;
    static QSet<QString> offeredFiles;
    // Held through the load and the second check, so a thread that finds the file already offered
    // sees the result of a finished load.
    std::lock_guard lock(mutex);
    if (!face.file.isEmpty() && !offeredFiles.contains(face.file)) {
        offeredFiles.insert(face.file);
        QFontDatabase::addApplicationFont(face.file);
    }
    return databaseHas(face);
}

} // namespace

const FontCatalog& FontCatalog::system()
{
    // A local static is initialised once even when several threads call first. This stores names
    // and paths; no font file is read yet.
    static const FontCatalog catalog = [] {
        FontCatalog made;
        const QDir directory(kLatoDirectory);
        for (const SystemFace& face : kSystemFaces) {
            made.addFace(QString::fromLatin1(face.faceName),
                         FontFace{kLatoFamily, QString::fromLatin1(face.styleName), face.weight, face.italic,
                                  directory.filePath(QString::fromLatin1(face.file))});
        }
        return made;
    }();
    return catalog;
}

void FontCatalog::addFace(const QString& faceName, FontFace face)
{
    // A face already under this name is replaced.
    _faces.insert(faceName, std::move(face));
}

std::optional<QFont> FontCatalog::font(const QString& faceName, double size) const
{
    const auto found = _faces.constFind(faceName);
    // Qt would quietly substitute another font for a missing face, so its presence is checked
    // first and the caller learns of the failure.
    if (found == _faces.constEnd() || !ensureLoaded(*found)) {
        return std::nullopt;
    }
    QFont font(found->family);
    font.setStyleName(found->styleName);
    // Set beside the style name because Font::convert() clears that name: a light italic made bold
    // then still keeps its slant.
    font.setWeight(found->weight);
    font.setItalic(found->italic);
    Font::setSize(font, size);
    return font;
}

// Later names are fallbacks; their files are not touched once an earlier face is found.
std::optional<QFont> FontCatalog::firstFont(const QStringList& faceNames, double size) const
{
    for (const QString& faceName : faceNames) {
        if (std::optional<QFont> found = font(faceName, size)) {
            return found;
        }
    }
    return std::nullopt;
}

} // namespace platform::ui
