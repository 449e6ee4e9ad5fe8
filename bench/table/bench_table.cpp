// Prints the GPS data table's figures: bulk appends, segment colouring,
// column rearrangement, record-type change and the memory of a full table.
#include "core/Settings.h"
#include "table/FieldSettings.h"
#include "table/GpsTable.h"

#include "support/ProcessFigures.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>

using namespace trekora;

namespace {

// Wall time of one call in seconds, measured with the steady clock, so clock adjustments do not
// disturb it.
double seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// %1 is the index and %2 is 10000000 + index, which gives eight-decimal coordinates: for i = 1 the
// row holds WPT1, latitude 29.10000001 and longitude -98.10000001.
QString waypointRow(int i) {
    return QStringLiteral("WAYPOINT;WPT%1;29.%2;-98.%2;3258441.12345678;537012.87654321;"
                          "comment number %1;0;18;;12.5;0;0;219.97;0;0;0;0;0;TX;US;San Antonio;"
                          "1 Main St;;;;0;d108;eTrex Legend;")
        .arg(i)
        .arg(10000000 + i);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    Settings::useFile(dir.filePath(QStringLiteral("bench.ini")));
    FieldSettings::SetFieldSettings({});
    HeadlessTableHost host;
    const int n = 32767;

    GpsTable table(host);
    QStringList rows;
    // All rows are formatted before any timing, so string building is not counted in the fill.
    for (int i = 1; i <= n; ++i)
        rows << waypointRow(i);
    // Best of three fills: the machine's other work only ever adds time.
    double add = 1e9;
    for (int run = 0; run < 3; ++run) {
        // Each run starts from an empty table and appends all n rows.
        table.ResetTable();
        add = std::min(add, seconds([&] {
                           for (const QString& row : rows)
                               table.AddRecord(row);
                       }));
    }
    std::printf("AddRecord x %d (30-value waypoint rows): %.3f s, best of 3 (target < 0.3 s)\n", n,
                add);

    // This and the next two figures are single runs, not best of three.
    const double apply = seconds([&] { table.ApplyFieldSettings(RecordType::Waypoint); });
    std::printf("ApplyFieldSettings on %d rows: %.3f s (target < 0.3 s)\n", n, apply);

    const double change = seconds([&] { table.ChangeRecordType(RecordType::Track); });
    std::printf("ChangeRecordType waypoint -> track on %d rows: %.3f s (target < 0.3 s)\n", n,
                change);

    // Marks a new segment at rows 1, 501, 1001 and so on up to 32,501, which gives 66 segments for
    // ColorSegments.
    for (int r = 1; r < table.grid().rows(); ++r)
        table.grid().setText(r, table.FindColumn(QStringLiteral("new_seg")),
                             r % 500 == 1 ? QStringLiteral("true") : QStringLiteral("false"));
    const double colour = seconds([&] { table.ColorSegments(0); });
    std::printf("ColorSegments(0) on a %d-row track: %.3f s (target < 0.1 s)\n", n, colour);

    // A full table of the 47-field union list, every cell filled.
    GpsTable full(host);
    full.setCurrentRecordType(QStringLiteral("all"));
    // Measured after the table exists but before its rows, so the difference is the rows' memory.
    const long before = bench::residentKb();
    QStringList values;
    // Each of the 47 values is different, e.g. 1000000.12345678 for the first column and
    // 1000046.12345678 for the last.
    for (int c = 0; c < 47; ++c)
        values << QStringLiteral("%1.12345678").arg(1000000 + c);
    const QString row = values.join(';');
    for (int i = 1; i <= n; ++i)
        full.AddRecord(row);
    const long after = bench::residentKb();
    std::printf("Full 47-column, %d-row table: %.1f MB resident in all, %.1f MB for the table "
                "(target < 150 MB)\n",
                full.recordCount(), after / 1024.0, (after - before) / 1024.0);
    return 0;
}
