/*
 * Resolves a key to display text through a cached pair of Qt translators. Each call with a
 * non-empty key compares the main bundle's resource path and the locale's language list with those
 * of the cache, and reloads both tables only when either differs. The tables are searched outside
 * the lock, through a shared pointer that keeps them alive if another thread replaces the cache
 * meanwhile.
 */
#include "platform/strings/Localized.h"

#include "platform/core/Bundle.h"

#include <QFileInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>
#include <mutex>

namespace platform {

namespace {

constexpr QLatin1StringView kBundleExtension(".app");
constexpr QLatin1StringView kTableSeparator("_");
constexpr QLatin1StringView kTableExtension(".qm");
constexpr QLatin1StringView kFallbackLanguage("en");

// The string tables of one bundle for one list of preferred languages.
// Looking up a text only reads a loaded table, so several threads may share
// one catalog without a lock.
struct Catalog {
    QString resourcePath;
    QString languages;
    std::unique_ptr<QTranslator> preferred;
    std::unique_ptr<QTranslator> fallback;
};

QString tableName(const Bundle& bundle)
{
    // A folder "Demo.app" gives the name "Demo"; a name without the extension stays whole.
    QString name = QFileInfo(bundle.bundlePath()).fileName();
    if (name.endsWith(kBundleExtension)) {
        name.chop(kBundleExtension.size());
    }
    return name;
}

std::unique_ptr<QTranslator> loadTable(const QLocale& locale, const QString& name, const QString& directory)
{
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(locale, name, kTableSeparator, directory, kTableExtension)) {
        return nullptr;
    }
    return translator;
}

std::shared_ptr<const Catalog> currentCatalog()
{
    const Bundle bundle = Bundle::main();
    const QString resourcePath = bundle.resourcePath();
    const QLocale locale;
    const QString languages = locale.uiLanguages().join(u',');

    static std::mutex mutex;
    static std::shared_ptr<const Catalog> catalog;
    std::lock_guard lock(mutex);
    if (catalog && catalog->resourcePath == resourcePath && catalog->languages == languages) {
        return catalog;
    }
    auto loaded = std::make_shared<Catalog>();
    loaded->resourcePath = resourcePath;
    loaded->languages = languages;
    const QString name = tableName(bundle);
    loaded->preferred = loadTable(locale, name, resourcePath);
    loaded->fallback = loadTable(QLocale(kFallbackLanguage), name, resourcePath);
    // A table that failed to load is cached as null too, so a file added later goes unnoticed
    // until the path or the languages change.
    catalog = std::move(loaded);
    return catalog;
}

QString lookUp(const QTranslator* table, const QByteArray& key)
{
    // The context is empty because id-based tables have none; a null table reads as a miss.
    return table ? table->translate("", key.constData()) : QString();
}

} // namespace

QString Localized(const QString& key)
{
    if (key.isEmpty()) {
        return key;
    }
    const std::shared_ptr<const Catalog> catalog = currentCatalog();
    const QByteArray id = key.toUtf8();
    for (const QTranslator* table : {catalog->preferred.get(), catalog->fallback.get()}) {
        const QString text = lookUp(table, id);
        // An empty translation counts as missing, so the search goes on to English and then to the
        // key.
        if (!text.isEmpty()) {
            return text;
        }
    }
    return key;
}

} // namespace platform
