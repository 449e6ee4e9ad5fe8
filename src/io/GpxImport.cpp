/*
 * Loads GPX waypoints, routes or tracks into the GpsTable. A GpxReader pushes paths and points
 * into a GpxSink: Counter only tallies them for surveyGpx, while GpxLoad turns each point into a
 * row of text values and adds it to the table. Open_Gpx picks one kind (named by the context, the
 * only one present, or asked), resets the table and reads. With a ReadBlock it pauses when the
 * block is full and parks the GpxLoad in the block, so the next call resumes the same reader.
 * Open_GpxFiles reads several files of one kind into one table.
 */
#include "io/GpxImport.h"

#include "core/TextConventions.h"
#include "core/UserInteraction.h"
#include "io/GpxNames.h"
#include "io/GpxReader.h"
#include "io/GpxTime.h"
#include "io/RowNumbers.h"
#include "table/FieldCatalogue.h"
#include "table/GpsTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <array>
#include <charconv>
#include <cmath>

namespace trekora {

namespace {

constexpr double kFeetPerMetre = 1.0 / 0.3048;
// How many points are read between two turns of the event loop.
constexpr qint64 kPointsPerEventTurn = 2048;

// For example, plural(1, "track", "tracks") gives "1 track" and plural(3, ...) gives "3 tracks".
QString plural(qint64 n, const char* one, const char* many) {
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}

// Any kind other than route or track reads as waypoints.
GpxKind gpxKindOf(RecordKind kind) {
    switch (kind) {
    case RecordKind::Route:
        return GpxKind::Route;
    case RecordKind::Track:
        return GpxKind::Track;
    default:
        return GpxKind::Waypoint;
    }
}

// Counts without keeping anything.
class Counter : public GpxSink {
public:
    explicit Counter(GpxContents& contents) : m_contents(contents) {}
    // Every path that is not a route counts as a track.
    void pathStart(GpxKind kind, const GpxPath&) override {
        ++(kind == GpxKind::Route ? m_contents.routes : m_contents.tracks);
    }
    Flow point(GpxKind kind, const GpxPoint&, bool) override {
        ++(kind == GpxKind::Waypoint ? m_contents.waypoints
           : kind == GpxKind::Route  ? m_contents.routePoints
                                     : m_contents.trackPoints);
        return Flow::Go;
    }

private:
    GpxContents& m_contents;
};

// The fields a GPX point fills, per record type, in the order the values
// are built.
const QStringList& fieldsOf(RecordKind kind) {
    // The order must match the order in which rowValues adds values, because startBlock turns this
    // list into the column numbers that AddRecordValues pairs with them.
    static const QStringList waypoint = {
        "type", "ident",    "lat",   "long",  "y_proj",  "x_proj", "comment", "display", "symbol",
        "dist", "altitude", "depth", "state", "country", "city",   "address", "model"};
    static const QStringList track = {"type",    "ident", "lat",      "long",  "y_proj", "x_proj",
                                      "new_seg", "color", "altitude", "depth", "time",   "model"};
    static const QStringList route = {
        "type",     "ident",  "lat",   "long",    "y_proj",  "x_proj",  "new_seg",
        "rnumber",  "rident", "rcmnt", "comment", "display", "symbol",  "dist",
        "altitude", "depth",  "state", "country", "city",    "address", "model"};
    return kind == RecordKind::Track ? track : kind == RecordKind::Route ? route : waypoint;
}

// The values of one row, written one after another into one buffer that is
// kept from row to row: a long track would otherwise allocate a dozen
// strings per point.
class RowText {
public:
    // Keeps the buffer's capacity, so later rows reuse it.
    void clear() {
        m_text.clear();
        m_ends.clear();
    }
    // Each value is recorded by its end offset in the shared buffer. An empty value still takes a
    // slot, so it keeps its column.
    void add(QStringView value) {
        m_text.append(value.utf16(), size_t(value.size()));
        m_ends.push_back(m_text.size());
    }
    void addAscii(const char* value, qsizetype size) {
        const size_t at = m_text.size();
        m_text.resize(at + size_t(size));
        std::copy(value, value + size, m_text.begin() + qsizetype(at));
        m_ends.push_back(m_text.size());
    }
    // The views point into m_text. They are rebuilt on each call and hold only until the next add
    // or clear, which may reallocate the buffer.
    const QList<QStringView>& views() {
        m_views.resize(qsizetype(m_ends.size()));
        size_t start = 0;
        for (size_t i = 0; i < m_ends.size(); ++i) {
            m_views[qsizetype(i)] =
                QStringView(m_text.data() + start, qsizetype(m_ends[i] - start));
            start = m_ends[i];
        }
        return m_views;
    }

private:
    std::u16string m_text;
    std::vector<size_t> m_ends;
    QList<QStringView> m_views;
};

// One load: the file, its reader and what the rows need between points.
// Kept between the blocks of a block-wise read.
class GpxLoad : public GpxSink {
public:
    // m_reader is built on m_file, which works only because m_file is declared before m_reader.
    GpxLoad(const QString& path, RecordKind kind)
        : m_file(path), m_reader(m_file), m_kind(kind), m_typeText(recordTypeKey(kind).toUpper()) {
        // The reader delivers only the one kind this load fills.
        m_reader.setKinds({gpxKindOf(kind)});
    }

    bool open() { return m_file.open(QIODevice::ReadOnly); }
    const QFile& file() const { return m_file; }
    GpxReader& reader() { return m_reader; }
    RecordKind kind() const { return m_kind; }
    bool tableRefused() const { return m_tableRefused; }
    // Told the rows loaded so far, counting from `before`, after every row.
    void setRowCallback(const std::function<void(qint64)>* onRow, qint64 before) {
        m_onRow = onRow;
        m_rowsBefore = before;
    }
    qint64 rowsLoaded() const { return m_rowsLoaded; }

    // Points go to this table, in blocks of the context's block size if any.
    void startBlock(IoContext& io) {
        // The column string lists, per field of fieldsOf, the table's column number, in the order
        // the row values are added.
        m_io = &io;
        // heightsInFeet is optional; without it, lengths are written in metres.
        m_feet = io.heightsInFeet && io.heightsInFeet();
        QStringList columns;
        for (const QString& field : fieldsOf(m_kind))
            columns << QString::number(io.table.FindColumn(field));
        m_columns = columns.join(';');
    }

    // An unnamed track is called "Track n", where n counts the paths of this load from 1. That
    // name becomes the ident of each of its points.
    void pathStart(GpxKind, const GpxPath& path) override {
        ++m_paths;
        m_path = path;
        if (m_path.name.isEmpty() && m_kind == RecordKind::Track)
            m_path.name = QStringLiteral("Track %1").arg(m_paths);
        m_pathColor = gpxnames::colorCode(path.displayColor);
    }

    Flow point(GpxKind, const GpxPoint& p, bool startsSegment) override {
        GpsTable& table = m_io->table;
        ReadBlock* block = m_io->block;
        // When the block already holds maxRows records, the reader pauses before this point adds
        // anything.
        if (block && table.hasRecords() && table.recordCount() >= block->maxRows)
            return Flow::Pause;
        rowValues(p, startsSegment, table);
        // A row the table refuses stops the read, and the load then reports failure.
        if (!table.AddRecordValues(m_row.views(), m_columns)) {
            m_tableRefused = true;
            return Flow::Pause;
        }
        ++m_rowsLoaded;
        if (m_onRow && *m_onRow)
            (*m_onRow)(m_rowsBefore + m_rowsLoaded);
        // rowRecords keeps, for each row of the block, how many points the reader had read, which
        // ties the row to its point in the file.
        if (block)
            block->rowRecords.push_back(m_reader.pointsRead());
        // Every 2048 points the event loop gets a turn, so the window repaints; user input waits.
        if (m_reader.pointsRead() % kPointsPerEventTurn == 0)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return Flow::Go;
    }

    void refused(qint64 number, const QString& field, const QString& value,
                 const QString& reason) override {
        m_io->report.refuseRecord(number, field, value, reason);
    }

private:
    // A length in the Units menu's unit to two decimals, as the table's
    // numbers read (15 significant digits, no trailing zeros).
    void addLength(const std::optional<double>& metres) {
        // A missing length leaves the cell empty.
        if (!metres) {
            m_row.add({});
            return;
        }
        // For example, 100.456 m rounds to 10046 hundredths and is written with two decimals.
        const double hundredths = std::round((m_feet ? *metres * kFeetPerMetre : *metres) * 100.0);
        // Fewer than 16 digits: the 15 significant digits of hundredths / 100
        // are those hundredths, exactly.
        if (!(std::fabs(hundredths) < 1e15)) {
            m_row.add(text::numberText(hundredths / 100.0));
            return;
        }
        char buffer[24];
        m_row.addAscii(buffer, rownumbers::hundredthsText(std::llround(hundredths), buffer));
    }

    void addCoordinate(double degrees) {
        char buffer[40];
        m_row.addAscii(buffer, rownumbers::coordinateText(degrees, buffer, sizeof buffer));
    }

    // Times are seconds since gpxtime::kReceiverEpoch. Whole seconds are written by to_chars:
    // epoch + 5000 ms gives "5". Fractional times go through receiverSeconds, and a missing time
    // gives an empty cell.
    void addTime(const std::optional<qint64>& msecs) {
        const qint64 relative = msecs ? *msecs - gpxtime::kReceiverEpoch * 1000 : 0;
        if (!msecs || relative % 1000 != 0) {
            m_row.add(msecs ? gpxtime::receiverSeconds(*msecs) : QString());
            return;
        }
        char buffer[24];
        const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, relative / 1000);
        m_row.addAscii(buffer, end - buffer);
    }

    // With n records the grid has n + 1 rows, so the new record's number is n + 1; an empty table
    // gives 1.
    QString ident(const GpxPoint& p, const GpsTable& table) const {
        if (m_kind == RecordKind::Track)
            return m_path.name;
        if (!p.name.isEmpty())
            return p.name;
        // As the table names a record without one: its row number.
        return QString::number(table.hasRecords() ? table.grid().rows() : 1);
    }

    // The values follow fieldsOf(m_kind). y_proj and x_proj start at 0 and are filled when the
    // table is projected after loading.
    void rowValues(const GpxPoint& p, bool startsSegment, const GpsTable& table) {
        static const QString zero = QStringLiteral("0");
        static const QString yes = QStringLiteral("True");
        static const QString no = QStringLiteral("False");
        RowText& v = m_row;
        v.clear();
        v.add(m_typeText);
        v.add(ident(p, table));
        addCoordinate(p.lat);
        addCoordinate(p.lon);
        v.add(zero);
        v.add(zero);
        if (m_kind == RecordKind::Track) {
            v.add(startsSegment ? yes : no);
            v.add(m_pathColor);
            addLength(p.ele);
            addLength(p.depth);
            addTime(p.time);
            v.add(m_reader.creator());
            return;
        }
        if (m_kind == RecordKind::Route) {
            v.add(startsSegment ? yes : no);
            // A route without its own number takes its position among this load's routes.
            v.add(m_path.number.isEmpty() ? QString::number(m_paths) : m_path.number);
            v.add(m_path.name);
            v.add(m_path.comment.isEmpty() ? m_path.description : m_path.comment);
        }
        // A waypoint's time has no column of its own: a waypoint without a
        // comment keeps it there, where the hot-linking reads it.
        QString comment = p.comment.isEmpty() ? p.description : p.comment;
        if (comment.isEmpty() && p.time)
            comment = gpxtime::format(*p.time);
        v.add(comment);
        v.add(gpxnames::displayCode(p.displayMode));
        v.add(QString::number(gpxnames::code(p.symbol)));
        // An absent proximity adds an empty cell directly, keeping the dist slot.
        if (p.proximity)
            addLength(p.proximity);
        else
            v.add({});
        addLength(p.ele);
        addLength(p.depth);
        v.add(p.state);
        v.add(p.country);
        v.add(p.city);
        v.add(p.street);
        v.add(m_reader.creator());
    }

    QFile m_file;
    GpxReader m_reader;
    RecordKind m_kind;
    QString m_typeText; // "TRACK"
    IoContext* m_io = nullptr;
    QString m_columns;
    bool m_feet = false;
    GpxPath m_path;
    QString m_pathColor;
    qint64 m_paths = 0;
    qint64 m_rowsLoaded = 0;
    bool m_tableRefused = false;
    const std::function<void(qint64)>* m_onRow = nullptr;
    qint64 m_rowsBefore = 0;
    RowText m_row;
};

// The checks run in a fixed order: a missing folder, then a file that cannot be opened and does
// not exist, then any other access failure.
PassedError openError(const QFile& file, const QString& path) {
    if (!QFileInfo(path).absoluteDir().exists())
        return {76, QStringLiteral("Trekora"), QStringLiteral("Path not found")};
    if (file.error() == QFileDevice::OpenError && !QFileInfo::exists(path))
        return {53, QStringLiteral("Trekora"), QStringLiteral("File not found")};
    return {75, QStringLiteral("Trekora"), QStringLiteral("Path/File access error")};
}

void showReadError(const QString& path, const QString& error) {
    userInteraction().message(QStringLiteral("Error reading ") + path + u'\r' + error,
                              QStringLiteral("Error"), Buttons::Ok, Icon::Critical);
}

// An empty answer matches nothing. Otherwise the first offered kind whose key starts with the
// trimmed, lower-cased answer is chosen.
std::optional<RecordKind> kindFromAnswer(const QString& answer,
                                         const std::vector<RecordKind>& kinds) {
    const QString a = answer.trimmed().toLower();
    if (a.isEmpty())
        return std::nullopt;
    for (RecordKind kind : kinds)
        if (recordTypeKey(kind).startsWith(a))
            return kind;
    return std::nullopt;
}

// The question which kind of a file holding several to load.
std::optional<RecordKind> askKind(const GpxContents& contents) {
    const std::vector<RecordKind> kinds = contents.kinds();
    QStringList keys;
    for (RecordKind kind : kinds)
        keys << recordTypeKey(kind);
    // Two kinds read "a or b"; three read "a, b or c".
    const QString choices = keys.size() == 2 ? keys.join(QStringLiteral(" or "))
                                             : keys.mid(0, keys.size() - 1).join(", ") +
                                                   QStringLiteral(" or ") + keys.last();
    const QString prompt = QStringLiteral("This GPX file holds ") + contents.text() +
                           QStringLiteral(".\r\nWhich do you want to load (") + choices +
                           QStringLiteral(")?");
    // A misspelt answer asks again; Cancel loads nothing.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const auto answer =
            userInteraction().input(prompt, QStringLiteral("Load GPX File"), keys.first());
        if (!answer)
            return std::nullopt;
        if (const auto kind = kindFromAnswer(*answer, kinds))
            return kind;
    }
    return std::nullopt;
}

// The kind to load: named by the context, the only one there, or asked.
// None when the user cancelled or the file cannot be read (then said so).
std::optional<RecordKind> chooseKind(IoContext& io, const QString& path) {
    if (io.gpxKind)
        return io.gpxKind;
    GpxContents contents;
    QString error;
    // The survey reads the whole file once before the real load, only to count what it holds.
    if (!surveyGpx(path, contents, error)) {
        showReadError(path, error);
        return std::nullopt;
    }
    const std::vector<RecordKind> kinds = contents.kinds();
    if (kinds.empty()) {
        userInteraction().message(path + QStringLiteral(" holds no waypoints, routes or tracks."),
                                  QStringLiteral("Error"));
        return std::nullopt;
    }
    if (kinds.size() == 1)
        return kinds.front();
    return askKind(contents);
}

// This leaves the host busy; every caller must call setBusy(false) on each way out.
void setUpTable(GpsTable& table, const QString& type) {
    table.host().setBusy(true);
    table.ResetTable();
    table.host().showTableArea();
    table.setRecordCounter(0);
    table.setCurrentRecordType(type);
    table.SetTableType(type);
}

} // namespace

// The kinds come in waypoint, route, track order, which is the order askKind offers them.
std::vector<RecordKind> GpxContents::kinds() const {
    std::vector<RecordKind> present;
    if (waypoints > 0)
        present.push_back(RecordKind::Waypoint);
    if (routePoints > 0)
        present.push_back(RecordKind::Route);
    if (trackPoints > 0)
        present.push_back(RecordKind::Track);
    return present;
}

// For example: "3 waypoints, 1 route (5 points) and 2 tracks (40 points)".
QString GpxContents::text() const {
    QStringList parts;
    if (waypoints > 0)
        parts << plural(waypoints, "waypoint", "waypoints");
    if (routePoints > 0)
        parts << plural(routes, "route", "routes") + QStringLiteral(" (") +
                     plural(routePoints, "point", "points") + u')';
    if (trackPoints > 0)
        parts << plural(tracks, "track", "tracks") + QStringLiteral(" (") +
                     plural(trackPoints, "point", "points") + u')';
    if (parts.size() < 2)
        return parts.join(QString());
    return parts.mid(0, parts.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") +
           parts.last();
}

bool surveyGpx(const QString& path, GpxContents& contents, QString& error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }
    GpxReader reader(file);
    Counter counter(contents);
    if (reader.read(counter) != GpxReader::Status::Done) {
        error = reader.error();
        return false;
    }
    return true;
}

// A call resumes only when the block still holds a parked GpxLoad and a non-zero resumeAt. In that
// case the same reader continues, with no probe and no new question.
bool Open_Gpx(IoContext& io, const QString& path, PassedError* passed) {
    GpsTable& table = io.table;
    ReadBlock* block = io.block;
    std::shared_ptr<GpxLoad> load;
    const bool resuming = block && block->resumeAt > 0 && block->readerState;
    if (resuming) {
        load = std::static_pointer_cast<GpxLoad>(block->readerState);
    } else {
        // The probe open reports a missing or unreadable file through passed before the user is
        // asked which kind to load.
        QFile probe(path);
        if (!probe.open(QIODevice::ReadOnly)) {
            if (passed)
                *passed = openError(probe, path);
            return false;
        }
        probe.close();
        const auto kind = chooseKind(io, path);
        if (!kind)
            return false;
        load = std::make_shared<GpxLoad>(path, *kind);
        if (!load->open()) {
            if (passed)
                *passed = openError(load->file(), path);
            return false;
        }
    }
    const QString type = recordTypeKey(load->kind());
    // Each block resets the table, so it holds only the current block's rows.
    setUpTable(table, type);
    if (block) {
        block->startBlock();
        block->recordType = type;
        // The parked load is released here and parked again below only if the read pauses.
        block->readerState.reset();
    }
    load->startBlock(io);

    const GpxReader::Status status = load->reader().read(*load);
    table.host().setBusy(false);
    if (status == GpxReader::Status::Failed) {
        showReadError(path, load->reader().error());
        return false;
    }
    if (load->tableRefused())
        return false;
    // A pause from a full block keeps this load alive for the next call, which resumes after the
    // points read so far.
    if (status == GpxReader::Status::Paused && block) {
        block->more = true;
        block->resumeAt = load->reader().pointsRead();
        block->readerState = load;
    }
    // rowsLoaded counts across every block of this load, so a resumed block is not treated as an
    // empty file.
    if (load->rowsLoaded() == 0) {
        userInteraction().message(path + QStringLiteral(" holds no ") + type + QStringLiteral("s."),
                                  QStringLiteral("Error"));
        return false;
    }
    if (io.projectTable && table.hasRecords())
        io.projectTable(true);
    table.host().setControls(ControlState::TableHasRecords);
    return true;
}

// All files go into one table in the given order, each through its own GpxLoad. The running row
// count makes onRow hear totals across files.
bool Open_GpxFiles(IoContext& io, const QStringList& paths, RecordKind kind,
                   const std::function<void(qint64 rows)>& onRow) {
    GpsTable& table = io.table;
    setUpTable(table, recordTypeKey(kind));
    qint64 rows = 0;
    for (const QString& path : paths) {
        GpxLoad load(path, kind);
        // A file that cannot be opened stops the loop, and rows from earlier files stay in the
        // table.
        if (!load.open()) {
            table.host().setBusy(false);
            showReadError(path, load.file().errorString());
            return false;
        }
        load.startBlock(io);
        load.setRowCallback(&onRow, rows);
        const GpxReader::Status status = load.reader().read(load);
        rows += load.rowsLoaded();
        if (status == GpxReader::Status::Failed || load.tableRefused()) {
            table.host().setBusy(false);
            if (status == GpxReader::Status::Failed)
                showReadError(path, load.reader().error());
            return false;
        }
    }
    table.host().setBusy(false);
    // Files with no points still return true; projection and the record controls follow only when
    // some row arrived.
    if (rows > 0) {
        if (io.projectTable)
            io.projectTable(true);
        table.host().setControls(ControlState::TableHasRecords);
    }
    return true;
}

} // namespace trekora
