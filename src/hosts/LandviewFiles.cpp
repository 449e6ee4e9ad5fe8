/*
 * Builds and reads the files exchanged with Landview in the shared folder: the attribute table for
 * measure shapefiles, User List lines, the layer list, and free temporary shapefile names. Writes
 * go through QSaveFile, so a failed write leaves the old file in place.
 */
#include "hosts/LandviewFiles.h"

#include "io/ShapefileExport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace trekora::hosts {

namespace {

constexpr int kRecordLength = 9;
constexpr int kHeaderLength = 65;
constexpr int kMaxLayers = 15;
constexpr qint64 kMaxLayerFileBytes = 1024 * 1024;

QString fitted(const QString& text, int width) {
    // Cuts to width first, then pads with spaces: "abc" at width 5 gives "abc  ", so every field
    // keeps a fixed width.
    return text.left(width).leftJustified(width, QLatin1Char(' '));
}

QString nameOrRow(const QString& text, int row) {
    if (text.trimmed().isEmpty())
        return QString::number(row);
    QString cleaned = text;
    // Commas would split the field in the comma-separated list, so they become underscores.
    cleaned.replace(QLatin1Char(','), QLatin1Char('_'));
    return cleaned;
}

QString unquoted(QString value) {
    value = value.trimmed();
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        value = value.mid(1, value.size() - 2);
    return value;
}

} // namespace

QByteArray measureTableBytes(qint16 count) {
    QByteArray bytes(kHeaderLength, '\0');
    bytes[0] = 3;
    bytes[1] = 103;
    bytes[2] = 9;
    bytes[3] = 22;
    // A negative count is treated as 0. Bytes 4 to 7 hold the count low byte first, so 300 gives
    // 44, 1, 0, 0.
    const quint32 records = quint32(qMax<qint16>(count, 0));
    for (int i = 0; i < 4; ++i)
        bytes[4 + i] = char((records >> (8 * i)) & 0xff);
    bytes[8] = char(kHeaderLength);
    bytes[10] = char(kRecordLength);
    bytes[29] = 87;
    bytes.replace(32, 2, "ID");
    bytes[43] = 'N';
    bytes[48] = 8;
    bytes[64] = 13;
    // Each record is its number right-aligned in 9 characters. The whole size is 65 + 9 × count +
    // 1, so count 2 gives 84 bytes.
    for (quint32 i = 1; i <= records; ++i)
        bytes += QByteArray::number(i).rightJustified(kRecordLength, ' ');
    bytes += char(26);
    return bytes;
}

bool LV_CreateDbaseFile(QString& name, qint16 count, const QString&) {
    // The size check keeps a bare ".shp" from being chopped to nothing.
    if (name.size() > 4 && name.endsWith(QLatin1String(".shp"), Qt::CaseInsensitive))
        name.chop(4);
    if (!name.endsWith(QLatin1String(".dbf"), Qt::CaseInsensitive))
        name += QStringLiteral(".dbf");
    // name is rewritten even when a negative count then refuses the write.
    if (count < 0)
        return false;
    // Written beside and renamed over: a failed write leaves no half table.
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = measureTableBytes(count);
    if (file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}

QString userListLine(const QString& latitude, const QString& longitude, const QString& ident,
                     const QString& comment, int row) {
    return fitted(latitude, 10) + QLatin1Char(',') + fitted(longitude, 10) + QLatin1Char(',') +
           fitted(nameOrRow(ident, row), 20) + QLatin1Char(',') +
           fitted(nameOrRow(comment, row), 9);
}

QList<LandviewLayer> parseLayerList(const QByteArray& content) {
    QStringList values;
    // Line ends and commas both separate values, so the list is flattened before it is read in
    // pairs.
    for (const QByteArray& line : content.split('\n'))
        for (const QByteArray& value : line.split(','))
            values << unquoted(QString::fromUtf8(value).remove(QLatin1Char('\r')));
    QList<LandviewLayer> layers;
    if (values.isEmpty())
        return layers;
    bool ok = false;
    const int last = values.first().toInt(&ok);
    if (!ok || last < 0)
        return layers;
    qsizetype next = 1;
    // Entries run from 0 to N inclusive, so "1,A,a.shp,B,b.shp" gives two layers.
    for (int i = 0; i <= last && layers.size() < kMaxLayers; ++i) {
        if (next + 1 >= values.size())
            break;
        layers.append({values.at(next), values.at(next + 1)});
        next += 2;
    }
    return layers;
}

QList<LandviewLayer> readLayerList(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return parseLayerList(file.read(kMaxLayerFileBytes));
}

bool LV_FileExists(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isFile();
}

bool LV_DirExists(const QString& folder) {
    return !folder.isEmpty() && QFileInfo(folder).isDir();
}

QString LV_GetTemporaryShapeFileName(const QString& folder) {
    if (!LV_DirExists(folder))
        return {};
    auto nameOf = [&folder](int k) { return folder + QStringLiteral("TmpShapeFile%1.shp").arg(k); };
    // The first pass deletes each existing TmpShapeFile1 … 100 shapefile. The second returns the
    // first name not present, so k = 1 comes back unless its deletion left the file.
    for (int k = 1; k <= 100; ++k)
        if (QFileInfo::exists(nameOf(k)))
            KillShapeFile(nameOf(k));
    for (int k = 1; k <= 100; ++k)
        if (!QFileInfo::exists(nameOf(k)))
            return nameOf(k);
    return {};
}

} // namespace trekora::hosts
