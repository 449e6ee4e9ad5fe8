#pragma once

#include <QString>
#include <optional>

namespace trekora {

// The current projection: settings of section "proj".
namespace CurrentProjection {
// proj/proj: the code of y_proj/x_proj ("4326" when unset).
QString code();
// proj/projfile: "epsg" or "esri" ("epsg" when unset).
QString catalogueFile();
// The PRJ text stored under a code (empty when none).
QString prjText(const QString& code);
void setPrjText(const QString& code, const QString& text);
// True once a projection was stored (chosen, or set by a quiet task).
bool isChosen();
// Stores `code` of catalogue `catalogueFile` as the current projection.
void choose(const QString& code, const QString& catalogueFile);
// The projection offered on first use: NAD83 / UTM zone 15N.
QString defaultCode();
} // namespace CurrentProjection

// What reading a catalogue found.
struct CatalogueLoad {
    bool loaded = false;
    QString path; // the file looked for
};

// Reads the catalogue "epsg" or "esri" from the data directory's proj/nad
// folder and rebuilds the catalogue tables. A missing, unreadable or
// implausibly large file leaves the catalogue empty (`loaded` false).
CatalogueLoad readProjectionCatalogue(const QString& catalogueName);

// The name of the current projection: "group - description" for the EPSG
// catalogue, the group alone for ESRI, "" for a code not in the catalogue.
QString getProjectionName();

// The PROJ parameters of the source (proj/srcproj) or current (proj/proj)
// projection; std::nullopt when the code is not in the catalogue.
std::optional<QString> getProjectionDescription(bool source);

// Writes base path + ".prj" with the PRJ text of the current projection
// (projected) or of 4326; a code without an attached text gets PROJ's ESRI
// text for it. Errors leave no file and are not reported.
void WritePRJ(const QString& basePath, bool projected);

} // namespace trekora
