#include "proj/CurrentProjection.h"

#include "core/AppPaths.h"
#include "core/Settings.h"
#include "proj/ProjectionBridge.h"
#include "proj/ProjectionCatalogue.h"

#include <QFile>
#include <QSaveFile>

namespace trekora {

namespace {

const QString kSection = QStringLiteral("proj");
const QString kDefaultCode = QStringLiteral("4326");
const QString kDefaultProjection = QStringLiteral("26915");
// The catalogue files are a few MB at most; anything far larger is not one.
constexpr qint64 kMaxCatalogueBytes = 64 * 1024 * 1024;

} // namespace

namespace CurrentProjection {
QString code() {
    return Settings::get(kSection, QStringLiteral("proj"), kDefaultCode);
}
QString catalogueFile() {
    return Settings::get(kSection, QStringLiteral("projfile"), QStringLiteral("epsg"));
}
QString prjText(const QString& code) {
    return Settings::get(kSection, code);
}
void setPrjText(const QString& code, const QString& text) {
    Settings::set(kSection, code, text);
}
bool isChosen() {
    return !Settings::get(kSection, QStringLiteral("proj")).isEmpty();
}
void choose(const QString& code, const QString& catalogueFile) {
    Settings::set(kSection, QStringLiteral("proj"), code);
    Settings::set(kSection, QStringLiteral("projfile"), catalogueFile);
}
QString defaultCode() {
    return kDefaultProjection;
}
} // namespace CurrentProjection

CatalogueLoad readProjectionCatalogue(const QString& catalogueName) {
    auto& catalogue = ProjectionCatalogue::instance();
    catalogue.clear();
    catalogue.setFileName(catalogueName);
    CatalogueLoad result;
    result.path = AppPaths::dataFile(QStringLiteral("proj/nad/") + catalogueName);
    QFile file(result.path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly) || file.size() > kMaxCatalogueBytes)
        return result;
    catalogue.parse(file.readAll());
    result.loaded = true;
    return result;
}

QString getProjectionName() {
    const auto& catalogue = ProjectionCatalogue::instance();
    const auto entry = catalogue.findCode(CurrentProjection::code());
    if (!entry)
        return {};
    if (catalogue.isEsri())
        return entry->group;
    return entry->group + QStringLiteral(" - ") + entry->description;
}

std::optional<QString> getProjectionDescription(bool source) {
    const QString code = Settings::get(
        kSection, source ? QStringLiteral("srcproj") : QStringLiteral("proj"), kDefaultCode);
    const auto& catalogue = ProjectionCatalogue::instance();
    const auto entry = catalogue.findCode(code);
    if (!entry)
        return std::nullopt;
    return ProjectionCatalogue::parametersOf(
        catalogue.definitionLine(entry->group, entry->description));
}

void WritePRJ(const QString& basePath, bool projected) {
    const QString code = projected ? Settings::get(kSection, QStringLiteral("proj")) : kDefaultCode;
    if (code.isEmpty())
        return;
    QString text = CurrentProjection::prjText(code);
    // A code chosen without a PRJ text of its own (the default projection,
    // a quiet task's code) still gets a .prj that GIS programs understand.
    if (text.isEmpty())
        text = ProjectionBridge::instance().esriWkt(
            projected ? CurrentProjection::catalogueFile() : QStringLiteral("epsg"), code);
    if (text.isEmpty())
        return;
    // Written beside the old file and renamed over it, so a failed write
    // never leaves a truncated .prj behind.
    QSaveFile file(basePath + QStringLiteral(".prj"));
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(text.toUtf8());
    file.write("\r\n");
    file.commit();
}

} // namespace trekora
