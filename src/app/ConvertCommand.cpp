/*
 * Runs "trekora convert" without a window. It parses the arguments, switches to an echoing
 * scripted interaction and a temporary copy of the settings, then hands the work to Conversion.
 * Conversion reads the input through Open_File in blocks of kBlockRows and settles the input
 * coordinate system after the first block. It unprojects and projects each block's rows, then
 * writes each block by the output's extension, appending after the first. At the end it reports
 * dropped rows and load problems and chooses Ok or Partial. The caller's interaction and settings
 * file are restored before the status is returned.
 */
#include "app/ConvertCommand.h"

#include "core/CodePage.h"
#include "core/ScriptedInteraction.h"
#include "core/Settings.h"
#include "core/TerminalError.h"
#include "io/ExportRows.h"
#include "io/FieldMapping.h"
#include "io/FileImport.h"
#include "io/GpxImport.h"
#include "io/GpxWriter.h"
#include "io/IoContext.h"
#include "io/ShapefileExport.h"
#include "io/TextFile.h"
#include "proj/CoordinateSystems.h"
#include "proj/CurrentProjection.h"
#include "proj/FittingProjection.h"
#include "proj/ProjectTable.h"
#include "table/FieldSettings.h"
#include "table/GpsTable.h"
#include "table/KnownPoints.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

namespace trekora {

namespace {

// Printed when the argument count is wrong.
const QString kUsage =
    QStringLiteral("usage: trekora convert INPUT OUTPUT [--from CODE] [--proj CODE] "
                   "[--shape point|line|polygon] [--append] [--encoding 1252|utf-8] "
                   "[--type waypoint|route|track]");

// The exit statuses; quiet mode ends with the same four.
enum class ExitStatus { Ok = 0, Failed = 1, Usage = 2, Partial = 3 };

// Rows are read, converted and written a table's worth at a time, so any
// number of rows converts in the memory of one table.
constexpr int kBlockRows = 32767;

// Defaults: line shapes and Windows-1252 output. An unset type means a GPX file is read as
// whatever single kind it holds.
struct ConvertOptions {
    QString input;
    QString output;
    QString from;
    QString projection;
    QString shape = QStringLiteral("line");
    bool append = false;
    CodePage encoding = CodePage::Windows1252;
    std::optional<RecordKind> type; // what to read of a GPX file
};

void say(const QString& text) {
    terminal::printError(QStringLiteral("convert"), text);
}

// Scans the arguments once. Options that take a value consume the next argument; any other word
// starting with -- is an error, and every remaining word is positional. The shape is lowercased
// only after the loop, so "--shape Line" is accepted.
bool parse(const QStringList& arguments, ConvertOptions& options, QString& error) {
    QStringList positional;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == QLatin1String("--append")) {
            options.append = true;
        } else if (a == QLatin1String("--encoding")) {
            // An --encoding with nothing after it is refused with the same message as an unknown
            // name.
            const auto page =
                i + 1 < arguments.size() ? codepage::fromName(arguments[++i]) : std::nullopt;
            if (!page) {
                error = QStringLiteral("--encoding takes 1252 or utf-8");
                return false;
            }
            options.encoding = *page;
        } else if (a == QLatin1String("--type")) {
            const auto kind = i + 1 < arguments.size()
                                  ? recordKindOf(arguments[++i].trimmed().toLower())
                                  : std::nullopt;
            // RealTime is a record kind, but it is refused as something to read from a file.
            if (!kind || kind == RecordKind::RealTime) {
                error = QStringLiteral("--type takes waypoint, route or track");
                return false;
            }
            options.type = kind;
        } else if (a == QLatin1String("--proj") || a == QLatin1String("--shape") ||
                   a == QLatin1String("--from")) {
            if (i + 1 >= arguments.size()) {
                error = a + QStringLiteral(" needs a value");
                return false;
            }
            // The three options share one path, and each value is trimmed of surrounding spaces.
            QString& value = a == QLatin1String("--proj")   ? options.projection
                             : a == QLatin1String("--from") ? options.from
                                                            : options.shape;
            value = arguments[++i].trimmed();
        } else if (a.startsWith(QLatin1String("--"))) {
            error = QStringLiteral("unknown option ") + a;
            return false;
        } else {
            positional << a;
        }
    }
    options.shape = options.shape.toLower();
    if (positional.size() != 2) {
        error = kUsage;
        return false;
    }
    if (options.shape != QLatin1String("point") && options.shape != QLatin1String("line") &&
        options.shape != QLatin1String("polygon")) {
        error = QStringLiteral("--shape takes point, line or polygon");
        return false;
    }
    // Both paths are made absolute before any settings file is switched.
    options.input = QFileInfo(positional[0]).absoluteFilePath();
    options.output = QFileInfo(positional[1]).absoluteFilePath();
    return true;
}

// Works on a private copy of the user's settings, so that nothing the
// command does (the projection it converts to, PRJ texts it looks up) changes
// what the program stores.
bool usePrivateSettings(QTemporaryDir& dir) {
    if (!dir.isValid())
        return false;
    const QString copy = dir.filePath(QStringLiteral("trekora.ini"));
    const QString own = Settings::fileName();
    // Without a settings file of the user's own, the copy starts empty and only the 4326 default
    // below is stored in it.
    if (QFileInfo::exists(own) && !QFile::copy(own, copy))
        return false;
    Settings::useFile(copy);
    // Without a stored projection the command works as 4326, asking nothing.
    if (Settings::get(QStringLiteral("proj"), QStringLiteral("proj")).isEmpty())
        Settings::set(QStringLiteral("proj"), QStringLiteral("proj"), QStringLiteral("4326"));
    return true;
}

// Only tracks and routes take the --shape choice. Every other kind is written as points.
QString outputShape(const GpsTable& table, const ConvertOptions& options) {
    const auto kind = table.currentRecordKind();
    if (kind == RecordKind::Track || kind == RecordKind::Route)
        return options.shape;
    return QStringLiteral("point");
}

bool isShapefile(const QString& path) {
    return QFileInfo(path).suffix().compare(QLatin1String("shp"), Qt::CaseInsensitive) == 0;
}

bool isGpx(const QString& path) {
    return QFileInfo(path).suffix().compare(QLatin1String("gpx"), Qt::CaseInsensitive) == 0;
}

bool write(IoContext& io, const ConvertOptions& options, bool projected, bool append) {
    // The writer is picked by the lowercased extension, so "OUT.SHP" is a shapefile. CSV separates
    // with commas and TXT with semicolons.
    const QString extension = QFileInfo(options.output).suffix().toLower();
    if (extension == QLatin1String("shp"))
        return Save_Shapefile(io, outputShape(io.table, options), projected, options.output,
                              append);
    if (extension == QLatin1String("dbf"))
        return Save_DBF(io, options.output, append);
    if (extension == QLatin1String("gpx")) {
        // Blocks after the first are written with append set, so a GPX output fails from the
        // second block on; isStreamable refuses such input before that.
        if (append) {
            say(QStringLiteral("A GPX file cannot be appended to: ") + options.output);
            return false;
        }
        return Save_Gpx(io, options.output);
    }
    if (extension == QLatin1String("txt") || extension == QLatin1String("csv"))
        return Save_TextFile(
            io, options.output,
            extension == QLatin1String("csv") ? QStringLiteral(",") : QStringLiteral(";"), append);
    say(QStringLiteral("Unrecognized file type: ") + options.output);
    return false;
}

// The .prj beside a shapefile, whatever the case of its extension.
QString prjBeside(const QString& shapefile) {
    // The spellings are tried in order. completeBaseName keeps everything before the last dot, so
    // "a.b.shp" looks for "a.b.prj". An empty string means none was found.
    const QFileInfo info(shapefile);
    for (const char* extension : {".prj", ".PRJ", ".Prj"}) {
        const QString candidate =
            info.path() + u'/' + info.completeBaseName() + QLatin1String(extension);
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return {};
}

// Rows whose coordinates could not be converted, over all blocks.
class FailureTally {
public:
    // Counts every failed and unread row, but names only the first kNamedRows of them across all
    // blocks.
    void add(const TableProjection& result, const std::vector<qint64>& rowRecords) {
        m_count += result.failedRows + result.unreadRows;
        for (const auto* rows : {&result.firstFailed, &result.firstUnread})
            for (const FailedRow& row : *rows)
                if (m_named.size() < TableProjection::kNamedRows) {
                    // Row numbers are 1-based within the block and are mapped to record numbers
                    // through rowRecords. With rowRecords {100, 101, 102}, row 3 is named as
                    // record 102; a row beyond the list keeps its own number.
                    const qint64 record = row.row - 1 < qsizetype(rowRecords.size())
                                              ? rowRecords[size_t(row.row - 1)]
                                              : row.row;
                    m_named << QStringLiteral("record %1 (%2, %3)").arg(record).arg(row.x, row.y);
                }
    }
    qint64 count() const { return m_count; }
    QString line(const QString& what) const {
        // ", ..." marks that more rows failed than are named.
        return QStringLiteral("%1 rows not written, their coordinates could not be %2: %3%4")
            .arg(m_count)
            .arg(what, m_named.join(QStringLiteral(", ")),
                 m_count > m_named.size() ? QStringLiteral(", ...") : QString());
    }

private:
    qint64 m_count = 0;
    QStringList m_named;
};

// One run of the command: resolves the coordinate systems, then reads,
// converts and writes the input block by block.
class Conversion {
public:
    // Member declaration order matters: m_host, m_table, m_chooser and m_io are built in that
    // order, and each refers to the ones before it. The load callback lets the reader report a
    // block that had only projected coordinates.
    explicit Conversion(const ConvertOptions& options)
        : m_options(options),
          m_table(m_host), m_io{m_table,
                                m_chooser,
                                [this](bool forward) { return noteLoaded(forward); },
                                [](const QString& base, bool projected) {
                                    WritePRJ(base, projected);
                                },
                                {}} {
        // Table errors (a full table) are told as the window tells them; the
        // echoing channel prints them as one line.
        m_host.onError = [](const TableStatus& status) {
            userInteraction().message(status.text(), QStringLiteral("Error"), Buttons::Ok,
                                      Icon::Critical);
        };
        // Every Open_File call fills at most this many rows and sets m_block.more when rows
        // remain.
        m_block.maxRows = kBlockRows;
        m_io.block = &m_block;
        m_io.outputCodePage = options.encoding;
        m_io.knownPoints = &m_points;
    }

    ExitStatus run() {
        if (!resolveOutputSystem() || !resolveDeclaredInput() || !resolveGpxKind())
            return ExitStatus::Failed;
        qint64 written = 0;
        // The body runs at least once, then again while the previous block left rows unread.
        for (bool first = true; first || m_block.more; first = false) {
            // Reset for each block, because noteLoaded only ever sets ProjectedOnly.
            m_loaded = Loaded::LatLong;
            PassedError passed;
            if (!Open_File(m_io, m_options.input, &passed)) {
                reportLoadFailure(passed);
                // Once a block has been written, a later failure leaves partial output, so it
                // returns Partial rather than Failed.
                return first ? ExitStatus::Failed : ExitStatus::Partial;
            }
            // The input system is settled on the first block and kept for the rest.
            if (first && !prepareInput())
                return ExitStatus::Failed;
            // Only an input that needs more than one block must be streamable. A smaller one of
            // any kind is written whole.
            if (first && m_block.more && !isStreamable()) {
                say(m_options.input +
                    QStringLiteral(" has more than %1 rows: lines, polygons and GPX files are "
                                   "written whole, up to %1 rows")
                        .arg(kBlockRows));
                return ExitStatus::Failed;
            }
            convertCoordinates();
            // Blocks after the first always append, whatever --append says.
            if (!write(m_io, m_options, m_output.has_value(), m_options.append || !first))
                return first ? ExitStatus::Failed : ExitStatus::Partial;
            written += m_table.recordCount();
        }
        std::printf("wrote %lld records to %s\n", static_cast<long long>(written),
                    qPrintable(m_options.output));
        return finish();
    }

private:
    enum class Loaded { LatLong, ProjectedOnly };

    // Any block loaded with forward false is marked as holding only projected coordinates.
    bool noteLoaded(bool forward) {
        if (!forward)
            m_loaded = Loaded::ProjectedOnly;
        return true;
    }

    // Stores the output system in the private settings, because the writers read the projection
    // and its catalogue from there.
    bool resolveOutputSystem() {
        if (m_options.projection.isEmpty())
            return true;
        m_output = findCoordinateSystem(m_options.projection);
        if (!m_output) {
            say(QStringLiteral("Projection code not in the catalogues: ") + m_options.projection);
            return false;
        }
        // What the writers read: the .prj they write is the output system's.
        Settings::set(QStringLiteral("proj"), QStringLiteral("proj"), m_output->code);
        Settings::set(QStringLiteral("proj"), QStringLiteral("projfile"), m_output->catalogue);
        return true;
    }

    // A GPX file holding several kinds needs --type; one kind is read as it is.
    bool resolveGpxKind() {
        // Skipped when --type was given, when the input is not GPX, or when the input is not an
        // existing file; Open_File then reports the missing file. A file with no kinds leaves
        // gpxKind unset.
        m_io.gpxKind = m_options.type;
        if (m_options.type || !isGpx(m_options.input) || !QFileInfo(m_options.input).isFile())
            return true;
        GpxContents contents;
        QString error;
        if (!surveyGpx(m_options.input, contents, error)) {
            say(m_options.input + QStringLiteral(": ") + error);
            return false;
        }
        const auto kinds = contents.kinds();
        if (kinds.size() > 1) {
            say(m_options.input + QStringLiteral(" holds ") + contents.text() +
                QStringLiteral(": choose one with --type waypoint|route|track"));
            return false;
        }
        if (kinds.size() == 1)
            m_io.gpxKind = kinds.front();
        return true;
    }

    bool resolveDeclaredInput() {
        if (m_options.from.isEmpty())
            return true;
        m_input = findCoordinateSystem(m_options.from);
        if (!m_input)
            say(QStringLiteral("Projection code not in the catalogues: ") + m_options.from);
        return m_input.has_value();
    }

    // After the first block: the input's own system when its coordinates are
    // projected ones (a shapefile's always are), from --from, the .prj or
    // WGS 84 longitude/latitude.
    bool prepareInput() {
        // The input system is chosen in this order: --from, then an error for anything but a
        // shapefile, then WGS 84 when no .prj exists, then the .prj's system. Each choice is noted
        // on standard error.
        if (m_loaded != Loaded::ProjectedOnly)
            return true;
        if (m_input)
            return note(m_input->label() + QStringLiteral(" (") + m_input->name +
                        QStringLiteral("), from --from"));
        if (!isShapefile(m_options.input)) {
            say(m_options.input + QStringLiteral(" has its coordinates only in y_proj/x_proj: "
                                                 "give their system with --from CODE"));
            return false;
        }
        const QString prj = prjBeside(m_options.input);
        if (prj.isEmpty()) {
            m_input = wgs84LongLat();
            return note(QStringLiteral("EPSG:4326 (WGS 84 longitude/latitude), no .prj"));
        }
        const PrjSystem found = readPrjSystem(prj);
        // An unreadable .prj fails the whole command rather than guessing a system.
        if (!found.status.ok()) {
            say(found.status.description);
            return false;
        }
        m_input = found.system;
        if (found.identified)
            return note(m_input->label() + QStringLiteral(" (") + m_input->name +
                        QStringLiteral("), identified from ") + QFileInfo(prj).fileName());
        return note(QStringLiteral("\"") + m_input->name + QStringLiteral("\" as ") +
                    QFileInfo(prj).fileName() +
                    QStringLiteral(" defines it (no EPSG or ESRI code matches)"));
    }

    static bool note(const QString& system) {
        std::fprintf(stderr, "convert: input coordinates in %s\n", qPrintable(system));
        return true;
    }

    bool isStreamable() const {
        // GPX output is never streamable. A shapefile is streamable only with point shapes, and
        // DBF and text outputs always are.
        if (isGpx(m_options.output))
            return false;
        return !isShapefile(m_options.output) ||
               outputShape(m_table, m_options) == QLatin1String("point");
    }

    void convertCoordinates() {
        // Converting back to longitude/latitude comes first, so the extent and the forward
        // projection both see geographic coordinates. For ProjectedOnly blocks, m_input has
        // already been set by prepareInput.
        if (m_loaded == Loaded::ProjectedOnly) {
            const TableProjection inverse =
                projectTableRows(m_table, false, m_input->definition, &m_points);
            m_unprojectFailures.add(inverse, m_block.rowRecords);
        }
        if (m_output) {
            addTableExtent(m_extent, m_table);
            const TableProjection forward =
                projectTableRows(m_table, true, m_output->definition, &m_points);
            m_projectFailures.add(forward, m_block.rowRecords);
        }
        // A row whose coordinates could not be converted is not written.
        dropRecordsWithoutCoordinates(m_table, m_output.has_value(), &m_points);
    }

    // Data outside the output system's area are still written; the script
    // hears of it on standard error, and the exit status stays as it is.
    void warnOfExtent() const {
        const auto extent = m_extent.extent();
        // Nothing is checked without an output system, without any extent gathered, or when the
        // output system has no code.
        if (!m_output || !extent || m_output->code.isEmpty())
            return;
        const ExtentAdvice advice = adviseOnExtent(*extent, m_output->catalogue, m_output->code);
        if (advice.outside)
            say(advice.warning());
    }

    void reportLoadFailure(const PassedError& passed) const {
        // A refusal from the field chooser is reported first, then a numbered error passed from
        // loading, then a general message.
        if (!m_chooser.refusal().isEmpty())
            say(QStringLiteral("Required fields missing in ") + m_options.input +
                QStringLiteral(": ") + m_chooser.refusal());
        else if (passed.isSet())
            say(QStringLiteral("Error #: %1, %2 (%3)")
                    .arg(passed.number)
                    .arg(passed.description, m_options.input));
        else
            say(QStringLiteral("Errors encountered when loading ") + m_options.input);
    }

    ExitStatus finish() const {
        if (!m_io.report.ignoredFieldsLine().isEmpty())
            std::fprintf(stderr, "convert: %s\n", qPrintable(m_io.report.ignoredFieldsLine()));
        for (const QString& line : m_io.report.problemLines())
            say(line);
        // Unprojection failures only arise from ProjectedOnly blocks, where m_input is set. Its
        // name is used when it has no code.
        if (m_unprojectFailures.count() > 0)
            say(m_unprojectFailures.line(
                QStringLiteral("unprojected from ") +
                (m_input->code.isEmpty() ? m_input->name : m_input->label())));
        if (m_projectFailures.count() > 0)
            say(m_projectFailures.line(QStringLiteral("projected to ") + m_output->label()));
        warnOfExtent();
        // Load problems or any dropped row make the status Partial, even though every other row
        // was written.
        const bool partial = m_io.report.hasProblems() || m_unprojectFailures.count() > 0 ||
                             m_projectFailures.count() > 0;
        return partial ? ExitStatus::Partial : ExitStatus::Ok;
    }

    // A reference, so the options must outlive the conversion; runConvertCommand keeps them for
    // the whole run.
    const ConvertOptions& m_options;
    HeadlessTableHost m_host;
    GpsTable m_table;
    AcceptingFieldChooser m_chooser;
    IoContext m_io;
    ReadBlock m_block;
    Loaded m_loaded = Loaded::LatLong;
    // Set from --from, from a .prj, or as WGS 84, and used only for ProjectedOnly input.
    std::optional<CoordinateSystem> m_input;
    // Unset when no --proj was given; rows are then written without forward projection.
    std::optional<CoordinateSystem> m_output;
    FailureTally m_unprojectFailures;
    FailureTally m_projectFailures;
    ExtentBuilder m_extent;
    // The coordinates just converted, handed to the writer as numbers.
    KnownPoints m_points;
};

} // namespace

// A usage error returns 2 before any settings or interaction are changed. Every later exit
// restores the interaction, and a completed run also restores the user's settings file.
int runConvertCommand(const QStringList& arguments) {
    ConvertOptions options;
    QString error;
    if (!parse(arguments, options, error)) {
        say(error);
        return int(ExitStatus::Usage);
    }
    ScriptedInteraction messages;
    messages.setEcho(true);
    setUserInteraction(&messages);
    // Captured before usePrivateSettings switches files, so it can be switched back at the end.
    const QString ownSettings = Settings::fileName();
    QTemporaryDir settingsDir;
    if (!usePrivateSettings(settingsDir)) {
        say(QStringLiteral("Could not prepare a private copy of the settings"));
        setUserInteraction(nullptr);
        return int(ExitStatus::Failed);
    }
    // The run starts from empty field settings.
    FieldSettings::SetFieldSettings({});
    ExitStatus status = ExitStatus::Failed;
    {
        // The scope destroys the conversion and its table before the interaction and the settings
        // file are switched back.
        Conversion conversion(options);
        status = conversion.run();
    }
    setUserInteraction(nullptr);
    Settings::useFile(ownSettings);
    return int(status);
}

} // namespace trekora
