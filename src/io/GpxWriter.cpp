/*
 * Writes the table's export rows as a GPX 1.1 document. Save_Gpx opens a QSaveFile, declares the
 * GPX, Garmin and XML Schema namespaces on the root element, and passes the row range to GpxRows,
 * which walks the rows in order. GpxRows chooses waypoint, route or track elements from the
 * table's current record kind. Its open-path and open-segment flags keep each rte, trk and trkseg
 * closed exactly once. Cells are read through a column cache filled on first use, and lengths are
 * converted from feet when the table's heights are in feet. If writing or the final rename fails,
 * the temporary file is dropped and the user gets a message box.
 */
#include "io/GpxWriter.h"

#include "core/FileNumber.h"
#include "core/UserInteraction.h"
#include "io/ExportRows.h"
#include "io/GpxNames.h"
#include "io/GpxTime.h"
#include "table/GpsTable.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamWriter>
#include <cmath>
#include <map>
#include <string_view>

namespace trekora {

namespace {

const QString kGpx = QStringLiteral("http://www.topografix.com/GPX/1/1");
const QString kGarmin = QStringLiteral("http://www.garmin.com/xmlschemas/GpxExtensions/v3");
constexpr double kMetresPerFoot = 0.3048;

// A decimal as the schema's xsd:decimal reads it: no exponent, no trailing
// zeros.
QString decimal(double value, int decimals) {
    // Values that round to zero keep their sign here. For example, -1e-10 at 9 decimals gives
    // "-0.000000000", which the trimming below turns into "-0" and then "0".
    QString text = QString::number(value, 'f', decimals);
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

bool isTrue(QStringView cell) {
    // Only the word true counts, in any case and with surrounding blanks ignored: " TRUE " is
    // true, while "1" or "yes" is not.
    return cell.trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// Writes one table row after another as GPX elements.
class GpxRows {
public:
    GpxRows(IoContext& io, QXmlStreamWriter& xml)
        : m_io(io), m_grid(io.table.grid()), m_xml(xml),
          m_feet(io.heightsInFeet && io.heightsInFeet()) {}

    void write(int first, int last) {
        // A table with no current record kind is written as waypoints.
        const auto kind = m_io.table.currentRecordKind().value_or(RecordKind::Waypoint);
        bool pathOpen = false;
        bool segmentOpen = false;
        QString pathIdent;
        // The range is clipped to the grid's rows, so a last row beyond the table does no harm.
        for (int r = first; r <= last && r < m_grid.rows(); ++r) {
            const auto position = readPosition(r);
            // Rows without a usable position are skipped here; readPosition has already reported
            // them.
            if (!position)
                continue;
            if (kind == RecordKind::Waypoint) {
                writePoint(QStringLiteral("wpt"), r, *position, true);
            } else if (kind == RecordKind::Route) {
                // A route starts at its first written row and at every row whose new_seg is true.
                // The previous rte is closed first, so routes never nest.
                if (!pathOpen || isTrue(cell(r, "new_seg"))) {
                    if (pathOpen)
                        m_xml.writeEndElement();
                    startRoute(r);
                    pathOpen = true;
                }
                writePoint(QStringLiteral("rtept"), r, *position, true);
            } else {
                // Only tracks split on new_seg. In real-time rows, starts is true just for the
                // first point, so they form one trk with one trkseg.
                const bool starts =
                    !pathOpen || (kind == RecordKind::Track && isTrue(cell(r, "new_seg")));
                const QString ident = cell(r, "ident").trimmed();
                // A new segment under the same ident stays in the current trk as another trkseg.
                // Only a start under a different ident opens a new trk.
                if (!pathOpen || (starts && ident != pathIdent)) {
                    if (segmentOpen)
                        m_xml.writeEndElement();
                    if (pathOpen)
                        m_xml.writeEndElement();
                    startTrack(r, kind, ident);
                    pathOpen = true;
                    segmentOpen = false;
                    pathIdent = ident;
                }
                if (starts || !segmentOpen) {
                    if (segmentOpen)
                        m_xml.writeEndElement();
                    m_xml.writeStartElement(QStringLiteral("trkseg"));
                    segmentOpen = true;
                }
                writePoint(QStringLiteral("trkpt"), r, *position, false);
            }
            // The status message is updated once every 256 rows rather than for each row.
            if (r % 256 == 0)
                m_io.table.host().setMessage(QStringLiteral("Saving record %1 to GPX file").arg(r));
        }
        // Both flags are closed in this order because the trkseg sits inside the trk; after a
        // route only pathOpen is set.
        if (segmentOpen)
            m_xml.writeEndElement();
        if (pathOpen)
            m_xml.writeEndElement();
    }

private:
    struct Position {
        double lat;
        double lon;
    };

    QString cell(int row, const char* field) {
        // The map key is a string_view of the field literal and compares by content. Each field
        // name is therefore looked up in the table only once per writer.
        auto it = m_columns.find(field);
        if (it == m_columns.end())
            it = m_columns.emplace(field, m_io.table.FindColumn(QLatin1String(field))).first;
        // A column number of zero or less (the field is absent) reads as an empty text.
        return it->second > 0 ? m_grid.text(row, it->second) : QString();
    }

    std::optional<Position> readPosition(int row) {
        const QString lat = cell(row, "lat"), lon = cell(row, "long");
        const auto y = text::fileNumber(lat), x = text::fileNumber(lon);
        // Latitudes must lie within ±90 and longitudes within ±180. A text that fileNumber cannot
        // read fails the check as well.
        const bool latOk = y && std::abs(*y) <= 90, lonOk = x && std::abs(*x) <= 180;
        // GPX longitudes run from -180 up to, not including, 180.
        if (latOk && lonOk)
            return Position{*y, *x == 180.0 ? -180.0 : *x};
        // Only one field is reported: lat when the latitude fails (even if both fail), otherwise
        // long.
        m_io.report.valueNotWritten(row, latOk ? QStringLiteral("long") : QStringLiteral("lat"),
                                    latOk ? lon : lat,
                                    QStringLiteral("is not a position; the record is left out"));
        return std::nullopt;
    }

    // A length cell in metres, as GPX states lengths.
    std::optional<double> metres(int row, const char* field) {
        const auto value = text::fileNumber(cell(row, field));
        if (!value)
            return std::nullopt;
        // For example, a cell of 100 in a feet table gives 30.48 metres.
        return m_feet ? *value * kMetresPerFoot : *value;
    }

    void element(const QString& name, const QString& value) {
        // Blank values produce no element, and written values are trimmed.
        if (!value.trimmed().isEmpty())
            m_xml.writeTextElement(name, value.trimmed());
    }

    void startRoute(int row) {
        m_xml.writeStartElement(QStringLiteral("rte"));
        element(QStringLiteral("name"), cell(row, "rident"));
        element(QStringLiteral("cmt"), cell(row, "rcmnt"));
        bool numeric = false;
        // The number is written only when the cell is a whole number of zero or more, so "1.5" or
        // "-2" leave it out.
        const int number = cell(row, "rnumber").trimmed().toInt(&numeric);
        if (numeric && number >= 0)
            element(QStringLiteral("number"), QString::number(number));
    }

    // The trk element is left open for the points that follow; write() closes it.
    void startTrack(int row, RecordKind kind, const QString& ident) {
        m_xml.writeStartElement(QStringLiteral("trk"));
        element(QStringLiteral("name"),
                kind == RecordKind::RealTime ? QStringLiteral("Real Time") : ident);
        // The colour extension is written only when colorName gives a name for the cell.
        const QString color = gpxnames::colorName(cell(row, "color"));
        if (!color.isEmpty()) {
            m_xml.writeStartElement(QStringLiteral("extensions"));
            m_xml.writeStartElement(kGarmin, QStringLiteral("TrackExtension"));
            m_xml.writeTextElement(kGarmin, QStringLiteral("DisplayColor"), color);
            m_xml.writeEndElement();
            m_xml.writeEndElement();
        }
    }

    std::optional<qint64> time(int row, bool named) {
        // Real-time rows keep date and time in separate cells. Named points (waypoints and route
        // points) take their time from the comment, and track points from the time cell.
        if (m_io.table.currentRecordKind() == RecordKind::RealTime)
            return gpxtime::fromDateAndTime(cell(row, "date"), cell(row, "time"));
        // A waypoint's time, when it has one, is its comment.
        if (named)
            return gpxtime::parse(cell(row, "comment"));
        return gpxtime::fromCell(cell(row, "time"));
    }

    void writePoint(const QString& tag, int row, const Position& p, bool named) {
        // Child elements follow the GPX schema's required order: ele, time, name, cmt, sym, then
        // extensions.
        m_xml.writeStartElement(tag);
        m_xml.writeAttribute(QStringLiteral("lat"), decimal(p.lat, 9));
        m_xml.writeAttribute(QStringLiteral("lon"), decimal(p.lon, 9));
        const bool realTime = m_io.table.currentRecordKind() == RecordKind::RealTime;
        // Real-time rows keep their height in "alt", the other kinds in "altitude".
        if (const auto ele = metres(row, realTime ? "alt" : "altitude"))
            element(QStringLiteral("ele"), decimal(*ele, 3));
        if (const auto when = time(row, named))
            element(QStringLiteral("time"), gpxtime::format(*when));
        if (named) {
            element(QStringLiteral("name"), cell(row, "ident"));
            element(QStringLiteral("cmt"), cell(row, "comment"));
            element(QStringLiteral("sym"), gpxnames::name(cell(row, "symbol")));
            writeWaypointExtension(row);
        } else if (const auto depth = metres(row, "depth"); depth && *depth != 0) {
            m_xml.writeStartElement(QStringLiteral("extensions"));
            m_xml.writeStartElement(kGarmin, QStringLiteral("TrackPointExtension"));
            m_xml.writeTextElement(kGarmin, QStringLiteral("Depth"), decimal(*depth, 3));
            m_xml.writeEndElement();
            m_xml.writeEndElement();
        }
        m_xml.writeEndElement();
    }

    void writeWaypointExtension(int row) {
        const auto proximity = metres(row, "dist");
        const auto depth = metres(row, "depth");
        const QString mode = gpxnames::displayMode(cell(row, "display"));
        const QString street = cell(row, "address").trimmed(), city = cell(row, "city").trimmed(),
                      state = cell(row, "state").trimmed(),
                      country = cell(row, "country").trimmed();
        const bool address =
            !street.isEmpty() || !city.isEmpty() || !state.isEmpty() || !country.isEmpty();
        // Proximity must be positive and depth non-zero to be written. When none of the four parts
        // is present, no extensions element is written at all.
        const bool hasProximity = proximity && *proximity > 0;
        const bool hasDepth = depth && *depth != 0;
        if (!hasProximity && !hasDepth && mode.isEmpty() && !address)
            return;
        m_xml.writeStartElement(QStringLiteral("extensions"));
        m_xml.writeStartElement(kGarmin, QStringLiteral("WaypointExtension"));
        if (hasProximity)
            m_xml.writeTextElement(kGarmin, QStringLiteral("Proximity"), decimal(*proximity, 3));
        if (hasDepth)
            m_xml.writeTextElement(kGarmin, QStringLiteral("Depth"), decimal(*depth, 3));
        if (!mode.isEmpty())
            m_xml.writeTextElement(kGarmin, QStringLiteral("DisplayMode"), mode);
        if (address) {
            m_xml.writeStartElement(kGarmin, QStringLiteral("Address"));
            // Address parts go out in this fixed order, and empty ones are omitted.
            for (const auto& [name, value] :
                 {std::pair{"StreetAddress", street}, std::pair{"City", city},
                  std::pair{"State", state}, std::pair{"Country", country}})
                if (!value.isEmpty())
                    m_xml.writeTextElement(kGarmin, QLatin1String(name), value);
            m_xml.writeEndElement();
        }
        m_xml.writeEndElement();
        m_xml.writeEndElement();
    }

    IoContext& m_io;
    const DataGrid& m_grid;
    QXmlStreamWriter& m_xml;
    bool m_feet;
    // Column of each field, looked up once.
    std::map<std::string_view, int> m_columns;
};

// Always returns false, so callers can return its result as their own failure.
bool reportWriteError(int number, const char* description) {
    userInteraction().message(
        QStringLiteral("Error #: %1, %2").arg(number).arg(QLatin1String(description)), QString());
    return false;
}

} // namespace

bool Save_Gpx(IoContext& io, const QString& path) {
    // Written beside the old file and renamed over it: a failed save never
    // destroys what was there.
    QSaveFile file(path);
    // Error 76 is chosen when the target folder does not exist, and 75 for any other open failure.
    if (!file.open(QIODevice::WriteOnly))
        return QFileInfo(path).absoluteDir().exists()
                   ? reportWriteError(75, "Path/File access error")
                   : reportWriteError(76, "Path not found");
    QXmlStreamWriter xml(&file);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(1);
    xml.writeStartDocument();
    // Declaring the namespaces before the root element puts the default namespace and the gpxx and
    // xsi prefixes on the gpx element itself.
    xml.writeDefaultNamespace(kGpx);
    xml.writeNamespace(kGarmin, QStringLiteral("gpxx"));
    xml.writeNamespace(QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"),
                       QStringLiteral("xsi"));
    xml.writeStartElement(kGpx, QStringLiteral("gpx"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.1"));
    xml.writeAttribute(QStringLiteral("creator"), QStringLiteral("Trekora"));
    xml.writeAttribute(QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"),
                       QStringLiteral("schemaLocation"),
                       QStringLiteral("http://www.topografix.com/GPX/1/1 "
                                      "http://www.topografix.com/GPX/1/1/gpx.xsd"));
    const auto [first, last] = rowsToExport(io.table);
    GpxRows(io, xml).write(first, last);
    xml.writeEndElement();
    xml.writeEndDocument();
    // A failed write on the device shows up as the stream writer's error. A failed commit leaves
    // the old file in place, and cancelWriting discards the temporary copy.
    if (xml.hasError() || !file.commit()) {
        file.cancelWriting();
        return reportWriteError(57, "Device I/O error");
    }
    // Clears the progress message left by the row loop.
    io.table.host().setMessage(QString());
    return true;
}

} // namespace trekora
