#pragma once

#include <QFont>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace platform::ui {

// Where a named face lives: its family and style in the font database, and
// the file that holds it for when the database does not know it yet.
struct FontFace {
    QString family;
    QString styleName;
    QFont::Weight weight = QFont::Normal;
    bool italic = false;
    QString file;
};

// Faces by their PostScript names, as the original platform finds a font by
// name. Lookups may come from any thread; adding faces is not synchronised.
class FontCatalog {
public:
    // This system's faces: the interface faces the design names, each mapped
    // to the Lato face of the same weight and slant.
    static const FontCatalog& system();

    void addFace(const QString& faceName, FontFace face);

    // The named face at the size (see Font::setSize), its file loaded into
    // the application's font database on first need; nothing when the name
    // is unknown or neither the database nor the file has the face.
    std::optional<QFont> font(const QString& faceName, double size) const;
    // The first of the faces that font() finds.
    std::optional<QFont> firstFont(const QStringList& faceNames, double size) const;

private:
    QHash<QString, FontFace> _faces;
};

} // namespace platform::ui
