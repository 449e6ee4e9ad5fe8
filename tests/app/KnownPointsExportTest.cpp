// The convert command hands the coordinates a projection has just written to
// the shapefile writer as numbers. The files must be the very files the
// writer makes from the cells, and numbers that no longer describe the table
// must not be used.
#include "io/ExportRows.h"
#include "io/FieldMapping.h"
#include "io/IoContext.h"
#include "io/ShapefileExport.h"
#include "proj/CurrentProjection.h"
#include "proj/ProjectTable.h"
#include "shapes/CFileName.h"
#include "shapes/CPoint.h"
#include "shapes/CShapeFile.h"
#include "support/ProjectionTableFixture.h"
#include "table/KnownPoints.h"

#include <QFile>

using namespace trekora;

class KnownPointsExportTest : public test::ProjectionTableFixture {
protected:
    static QByteArray bytes(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Writes the table as `name` with and without the kept numbers and
    // expects the same files.
    void expectSameFiles(const QString& shape, bool projected, const QString& name) {
        io.knownPoints = &points;
        ASSERT_TRUE(Save_Shapefile(io, shape, projected, scratchPath(name + "_known.shp"), false));
        io.knownPoints = nullptr;
        ASSERT_TRUE(Save_Shapefile(io, shape, projected, scratchPath(name + "_cells.shp"), false));
        for (const char* extension : {".shp", ".shx", ".dbf"}) {
            const QByteArray known = bytes(scratchPath(name + "_known" + extension));
            EXPECT_FALSE(known.isEmpty()) << extension;
            EXPECT_EQ(known, bytes(scratchPath(name + "_cells" + extension)))
                << qPrintable(name) << extension;
        }
    }
    QString definition() const { return getProjectionDescription(false).value_or(QString()); }

    AcceptingFieldChooser chooser;
    IoContext io{table, chooser, {}, {}, {}};
    KnownPoints points;
};

TEST_F(KnownPointsExportTest, ProjectedNumbersWriteTheFilesTheCellsWrite) {
    // A spread of points, one far outside the zone, and rows without
    // coordinates (left out) between them.
    const char* const positions[][2] = {
        {"44.97", "-93.26"},     {"29.10000007", "-98.10000007"}, {"", ""},
        {"48.90000001", "-90"},  {"-33.91234567", "-70.6"},       {"abc", "-93"},
        {"0.00000001", "-93.5"}, {"44.99999999", "-92.99999999"},
    };
    for (const auto& p : positions)
        addWaypoint(p[0], p[1]);
    ASSERT_TRUE(projectTableRows(table, true, definition(), &points).converted());
    EXPECT_EQ(dropRecordsWithoutCoordinates(table, true, &points), 2);
    expectSameFiles("point", true, "points");

    // Back to long/lat from the projected cells.
    table.grid().setText(3, col("lat"), QString());
    table.grid().setText(3, col("long"), QString());
    ASSERT_TRUE(projectTableRows(table, false, definition(), &points).converted());
    expectSameFiles("point", false, "unprojected");
}

TEST_F(KnownPointsExportTest, TracksWriteTheSameLinesAndPolygons) {
    table.setCurrentRecordType(RecordType::Track);
    for (int r = 1; r <= 9; ++r)
        ASSERT_TRUE(table.AddRecord(
            QStringLiteral("TRACK;t%1;%2;%3;;;%4")
                .arg(r)
                .arg(44.9 + (r % 3) * 0.01)
                .arg(r == 5 ? QStringLiteral("x") : QString::number(-93.2 + (r % 4) * 0.013))
                .arg(r == 1 || r == 6 ? "True" : "False")));
    ASSERT_TRUE(projectTableRows(table, true, definition(), &points).converted());
    EXPECT_EQ(dropRecordsWithoutCoordinates(table, true, &points), 1);
    expectSameFiles("line", true, "lines");
    expectSameFiles("polygon", true, "polygons");
}

TEST_F(KnownPointsExportTest, ACellChangedAfterTheProjectionIsReadFromTheTable) {
    addWaypoint("44.97", "-93.26");
    addWaypoint("44.98", "-93.25");
    ASSERT_TRUE(projectTableRows(table, true, definition(), &points).converted());
    table.grid().setText(2, col("x_proj"), QStringLiteral("500000.5"));
    io.knownPoints = &points;
    ASSERT_TRUE(Save_Shapefile(io, "point", true, scratchPath("edited.shp"), false));
    CShapeFile file;
    file.SetFileSpec(CFileName(scratchPath("edited.shp")), 0, 0, false);
    ASSERT_EQ(file.Count(), 2);
    EXPECT_EQ(std::dynamic_pointer_cast<CPoint>(file.Item(2))->X(), 500000.5);
    // Numbers kept for long/lat are never taken for x_proj/y_proj.
    ASSERT_TRUE(projectTableRows(table, false, definition(), &points).converted());
    ASSERT_TRUE(Save_Shapefile(io, "point", true, scratchPath("other.shp"), false));
    CShapeFile other;
    other.SetFileSpec(CFileName(scratchPath("other.shp")), 0, 0, false);
    EXPECT_EQ(std::dynamic_pointer_cast<CPoint>(other.Item(2))->X(), 500000.5);
}
