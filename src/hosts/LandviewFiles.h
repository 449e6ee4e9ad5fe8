#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

namespace trekora::hosts {

// The attribute table of a measure-tool shapefile: one numeric field "ID"
// holding 1 … count. `name` ends as the table's path: a ".shp" ending is
// replaced, ".dbf" added when missing. The record count is written in all
// four count bytes of the header, so tables of more than 255 shapes are read
// right. True when the file was written.
bool LV_CreateDbaseFile(QString& name, qint16 count, const QString& ignored = {});
// The bytes LV_CreateDbaseFile writes for `count` records.
QByteArray measureTableBytes(qint16 count);

// One line of the User List file (without its line end): latitude, longitude,
// ident and comment cut or padded to 10, 10, 20 and 9 characters. An ident or
// comment that is blank becomes the row number; commas in them become "_".
QString userListLine(const QString& latitude, const QString& longitude, const QString& ident,
                     const QString& comment, int row);

// One entry of the Landview layer list.
struct LandviewLayer {
    QString name;
    QString path;
};
// The layer list Landview writes ("GarminTempLayerFile.txt"): a number N,
// then a name and a path for each entry 0 … N, separated by commas or line
// ends. At most 15 entries; reading stops without complaint at the first
// value missing. Values may be in double quotes.
QList<LandviewLayer> parseLayerList(const QByteArray& content);
// Reads the file (at most 1 MiB of it).
QList<LandviewLayer> readLayerList(const QString& path);

// A free "TmpShapeFile" + k + ".shp" (k = 1 … 100) in `folder` (which ends in
// a separator), after deleting every such shapefile there; empty when none
// could be freed.
QString LV_GetTemporaryShapeFileName(const QString& folder);

bool LV_FileExists(const QString& path);
bool LV_DirExists(const QString& folder);

} // namespace trekora::hosts
