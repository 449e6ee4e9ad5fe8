/*
 * Tests for the projection catalogue parser and for the current-projection helpers built on it.
 * The first test parses hand-written text in the bracketed line format into a local catalogue,
 * then checks code lookup, group order and description order. The fixture tests load the "epsg" or
 * "esri" catalogue into the shared instance with readProjectionCatalogue and choose a code under
 * the Settings key "proj"/"proj". They then check the derived name, the parameters and the .prj
 * output, and use the environment's ui records and messages to confirm that nothing reaches the
 * user.
 */
#include "core/Settings.h"
#include "proj/CurrentProjection.h"
#include "proj/ProjectionCatalogue.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>

using namespace trekora;

namespace {

// A file that cannot be opened reads as an empty array, so a missing .prj fails a content
// comparison instead of stopping the test.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(ProjectionCatalogueTest, BuildsGroupAndCodeTablesFromTheLineFormat) {
    ProjectionCatalogue catalogue;
    // The text mixes CRLF and LF endings and includes a blank line and a line without brackets,
    // which add no codes. A header applies only to the next definition, so 9999 gets none. The
    // second 26915 repeats a code, and the final header has extra spaces and a trailing slash.
    catalogue.parse("# NAD83 / UTM zone 15N\r\n"
                    "<26915> +proj=utm +zone=15 +datum=NAD83 +units=m +no_defs <>\r\n"
                    "\n"
                    "junk without brackets\n"
                    "# WGS 84\n"
                    "<4326> +proj=longlat +datum=WGS84 +no_defs <>\n"
                    "<9999> +proj=longlat +ellps=GRS80 <>\n"
                    "# NAD83 / UTM zone 15N\n"
                    "<26915> +proj=utm +zone=15 +ellps=clrk66 <>\n"
                    "# NAD83 / UTM zone 16N\n"
                    "<26916> +proj=utm +zone=16 +datum=NAD83 <>\n"
                    "#  Lone name / \n"
                    "<x1> +proj=merc <>");

    // The repeated code 26915 keeps its first definition; the clrk66 line does not replace it.
    const auto utm = catalogue.findCode("26915");
    ASSERT_TRUE(utm);
    EXPECT_EQ(utm->group, "NAD83");
    EXPECT_EQ(utm->description, "UTM zone 15N");
    const auto wgs = catalogue.findCode("4326");
    ASSERT_TRUE(wgs);
    // A header without " / " becomes the group alone, and its description reads "No Projection".
    EXPECT_EQ(wgs->description, "No Projection");
    // A definition without a header of its own has an empty group and description.
    const auto orphan = catalogue.findCode("9999");
    ASSERT_TRUE(orphan);
    EXPECT_EQ(orphan->group, "");
    EXPECT_EQ(orphan->description, "");
    // "#  Lone name / " is trimmed to the group "Lone name"; its empty description part also reads
    // "No Projection".
    EXPECT_EQ(catalogue.findCode("x1")->description, "No Projection");
    EXPECT_FALSE(catalogue.findCode("12345"));

    // Codes come in order of first appearance, and the duplicate 26915 is listed once.
    EXPECT_EQ(catalogue.codes(), QStringList({"26915", "4326", "9999", "26916", "x1"}));
    // The first definition of a (group, description) counts; a group moves
    // to the end whenever one of its definitions is read.
    EXPECT_EQ(catalogue.descriptions("NAD83"), QStringList({"UTM zone 15N", "UTM zone 16N"}));
    // Trace: NAD83 (26915), then WGS 84, then "" (9999); the second 26915 moves NAD83 after "",
    // 26916 keeps it last, and x1 appends "Lone name".
    EXPECT_EQ(catalogue.groups(), QStringList({"WGS 84", "", "NAD83", "Lone name"}));
    EXPECT_EQ(catalogue.definitionLine("NAD83", "UTM zone 15N"),
              "<26915> +proj=utm +zone=15 +datum=NAD83 +units=m +no_defs <>");
    // parametersOf drops the leading bracketed code and the trailing "<>".
    EXPECT_EQ(ProjectionCatalogue::parametersOf(catalogue.definitionLine("NAD83", "UTM zone 15N")),
              "+proj=utm +zone=15 +datum=NAD83 +units=m +no_defs");
}

class CurrentProjectionTest : public test::TestEnvironment {};

// The name joins group and description with " - "; the parameters are the definition without its
// brackets.
TEST_F(CurrentProjectionTest, GeneratedCataloguesNameCodesLikeTheClassicFiles) {
    Settings::set("proj", "proj", "26915");
    ASSERT_TRUE(readProjectionCatalogue("epsg").loaded);
    EXPECT_EQ(getProjectionName(), "NAD83 - UTM zone 15N");
    EXPECT_EQ(*getProjectionDescription(false),
              "+proj=utm +zone=15 +datum=NAD83 +units=m +no_defs");
    // The source projection is 4326 unless set.
    EXPECT_EQ(*getProjectionDescription(true), "+proj=longlat +datum=WGS84 +no_defs");
    const auto wgs = ProjectionCatalogue::instance().findCode("4326");
    ASSERT_TRUE(wgs);
    EXPECT_EQ(wgs->group, "WGS 84");
    EXPECT_EQ(wgs->description, "No Projection");
    const auto nad27 = ProjectionCatalogue::instance().findCode("26715");
    ASSERT_TRUE(nad27);
    EXPECT_EQ(nad27->group, "NAD27");

    // Reading another catalogue replaces the shared instance's contents, so the NAD83 entries are
    // gone after this.
    ASSERT_TRUE(readProjectionCatalogue("esri").loaded);
    Settings::set("proj", "proj", "102003");
    // An ESRI entry has no " / ", so its whole name is the group and nothing is appended.
    EXPECT_EQ(getProjectionName(), "USA_Contiguous_Albers_Equal_Area_Conic");
    // No group may keep a slash from the ESRI names.
    for (const QString& group : ProjectionCatalogue::instance().groups())
        ASSERT_FALSE(group.contains('/')) << group.toStdString();
    EXPECT_EQ(
        ProjectionCatalogue::instance().descriptions("USA_Contiguous_Albers_Equal_Area_Conic"),
        QStringList({"No Projection"}));

    // A code the catalogue does not know has no name and no parameters.
    Settings::set("proj", "proj", "777777");
    EXPECT_EQ(getProjectionName(), "");
    EXPECT_FALSE(getProjectionDescription(false));
}

TEST_F(CurrentProjectionTest, MissingCatalogueLeavesItEmptyAndAsksNothing) {
    Settings::set("proj", "proj", "26915");
    ASSERT_TRUE(readProjectionCatalogue("epsg").loaded);
    // A failed read still empties the shared catalogue and reports the path it tried:
    // TREKORA_DATA_DIR, then "/proj/nad/", then the name.
    const CatalogueLoad missing = readProjectionCatalogue("nosuch");
    EXPECT_FALSE(missing.loaded);
    EXPECT_EQ(missing.path, QString(TREKORA_DATA_DIR) + "/proj/nad/nosuch");
    EXPECT_TRUE(ProjectionCatalogue::instance().isEmpty());
    EXPECT_EQ(getProjectionName(), "");

    // The projection layer never talks to the user, not even on first use.
    Settings::remove("proj", "proj");
    ASSERT_TRUE(readProjectionCatalogue("epsg").loaded);
    EXPECT_TRUE(ui.records().isEmpty());
    EXPECT_FALSE(CurrentProjection::isChosen());
}

// The second argument of WritePRJ picks the current projection (true) or the 4326 source (false).
// Attached text is written as given with CRLF appended; without it, PROJ's own ESRI-style text is
// written.
TEST_F(CurrentProjectionTest, WritePrjWritesTheAttachedTextOrProjsOwn) {
    const QString base = scratchPath("points");
    const QString prj = base + ".prj";
    Settings::set("proj", "proj", "26915");

    WritePRJ(base, true);
    // Only the opening of PROJ's text is checked.
    EXPECT_TRUE(readAll(prj).startsWith("PROJCS[\"NAD_1983_UTM_Zone_15N\"")) << "PROJ's text";

    CurrentProjection::setPrjText("26915", "PROJCS[\"NAD_1983_UTM_Zone_15N\"]\nline two");
    CurrentProjection::setPrjText("4326", "GEOGCS[\"GCS_WGS_1984\"]");
    WritePRJ(base, true);
    EXPECT_EQ(readAll(prj), "PROJCS[\"NAD_1983_UTM_Zone_15N\"]\nline two\r\n");
    WritePRJ(base, false);
    EXPECT_EQ(readAll(prj), "GEOGCS[\"GCS_WGS_1984\"]\r\n");

    // An unset current projection writes nothing for projected exports.
    QFile::remove(prj);
    Settings::remove("proj", "proj");
    WritePRJ(base, true);
    EXPECT_FALSE(QFile::exists(prj));
    // An unwritable place fails quietly.
    WritePRJ(scratchPath("no/such/dir/points"), false);
    EXPECT_TRUE(ui.messages().isEmpty());
}
