// The CEP calculator and the hot-link windows as the main window opens them.
#include "MainWindowFixture.h"

#include "app/frmCalculateCEP.h"
#include "app/frmDataFrameUnits.h"
#include "app/frmHotlinking.h"
#include "app/frmTimeCalibrate.h"
#include "table/FieldSettings.h"
#include "tools/ImageTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>

using namespace trekora;

namespace {

// Starts the main window for every test. addWaypoint builds a semicolon-separated WAYPOINT record
// with fixed projected values and a comment. cell reads a grid cell by column name.
class FieldToolsTest : public test::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        start();
    }
    void addWaypoint(const QString& ident, const QString& lat, const QString& lon,
                     const QString& comment = "x") {
        // Field order of the record: type, ident, latitude, longitude, two fixed projected
        // numbers, then the comment that the hotlink tests fill with times.
        ASSERT_TRUE(table().AddRecord("WAYPOINT;" + ident + ";" + lat + ";" + lon +
                                      ";4980000;478000;" + comment));
    }
    // Row numbers are grid rows, with row 0 the header, so the first record is row 1.
    QString cell(int row, const char* name) {
        return table().grid().text(row, table().FindColumn(QString::fromLatin1(name)));
    }
};

TEST_F(FieldToolsTest, CepWindowCalculatesReportsAndSavesWithoutAMapHost) {
    addWaypoint("a", "44.97775956", "-93.26500795");
    window->menus().mnuCEP->trigger();
    frmCalculateCEP* cep = window->cepWindow();
    ASSERT_NE(cep, nullptr);
    EXPECT_EQ(cep->windowTitle(), "Calculate Circular Error of Probability");
    EXPECT_TRUE(cep->optKnown->isChecked());
    // Calculate stays disabled in known-point mode until both the X and Y boxes hold text.
    EXPECT_FALSE(cep->cmdCalculate->isEnabled());
    cep->tbxX->setText("-93.265");
    EXPECT_FALSE(cep->cmdCalculate->isEnabled());
    cep->tbxY->setText("44.9778");
    EXPECT_TRUE(cep->cmdCalculate->isEnabled());

    cep->cmdCalculate->click();
    // A single record is refused with a message box titled "Calculate CEP", and no result is kept.
    EXPECT_EQ(ui.messages(), QStringList{"Only one record selected. You must have at least 2 "
                                         "records selected in the Data Table to calculate CEP"});
    EXPECT_EQ(ui.records()[0].title, "Calculate CEP");
    EXPECT_FALSE(cep->result());

    addWaypoint("b", "44.97780355", "-93.26504944");
    // Averaging mode needs no known point, so its boxes are hidden and Calculate is enabled at
    // once.
    cep->optAverage->click();
    EXPECT_TRUE(cep->cmdCalculate->isEnabled());
    EXPECT_TRUE(cep->tbxX->isHidden());
    cep->cmdCalculate->click();
    ASSERT_TRUE(cep->result());
    const QString report = cep->report();
    EXPECT_TRUE(report.startsWith("RESULTS: "));
    EXPECT_TRUE(
        report.contains("\r\nCircular Error of Probabilities (CEP) in Meters:\r\n    50% = "));
    // The report uses CRLF line ends; the results box shows it with plain LF, while the saved file
    // keeps it unchanged.
    EXPECT_EQ(cep->tbxResults->toPlainText(), QString(report).replace("\r\n", "\n"));
    // Two fixes about the mean: both lie at about half their distance from it.
    EXPECT_NEAR(cep->result()->cep[0], cep->result()->cep[3], 1e-5);
    // The plot collection is centred on the mean longitude of the two fixes: (-93.26500795 +
    // -93.26504944) / 2 = -93.265028695.
    EXPECT_NEAR(cep->plotCollection()->coordinates.lon, (-93.26500795 - 93.26504944) / 2, 1e-12);
    EXPECT_FALSE(cep->cmdPlot->isEnabled()); // no map host

    const QString path = scratchPath("cep.txt");
    // Pre-answers the save dialog with this path, so Save writes there without a prompt.
    ui.answerFile(path);
    cep->cmdSave->click();
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(saved.readAll()), report);

    // A plot handler and a host present enable Plot after the next calculation.
    int plotted = 0;
    // The map host is a presence check plus a plot handler. Plot stays disabled until the next
    // Calculate, after which one click calls the handler once.
    cep->setMapHost([] { return true; }, [&plotted](const tools::PlotCollection&) { ++plotted; });
    cep->cmdCalculate->click();
    EXPECT_TRUE(cep->cmdPlot->isEnabled());
    cep->cmdPlot->click();
    EXPECT_EQ(plotted, 1);
}

// The dialog starts at 1 metre per unit. The second unit fills 0.3048 and locks the box, while the
// third clears it for typing. The change handler strips "2.5x" down to the number 2.5.
TEST(DataFrameUnitsTest, UnitsFillTheFactorAndOtherTakesANumber) {
    frmDataFrameUnits dialog;
    EXPECT_EQ(dialog.windowTitle(), "Unknown Data Frame Units");
    EXPECT_EQ(dialog.tbxMetersPerUnit->text(), "1");
    dialog.cbxUnits->setCurrentIndex(1);
    EXPECT_EQ(dialog.tbxMetersPerUnit->text(), "0.3048");
    EXPECT_TRUE(dialog.tbxMetersPerUnit->isReadOnly());
    dialog.cbxUnits->setCurrentIndex(2);
    EXPECT_EQ(dialog.tbxMetersPerUnit->text(), "");
    EXPECT_FALSE(dialog.tbxMetersPerUnit->isReadOnly());
    dialog.tbxMetersPerUnit->setText("2.5x");
    dialog.tbxMetersPerUnit_Change();
    EXPECT_EQ(dialog.tbxMetersPerUnit->text(), "2.5");
    EXPECT_DOUBLE_EQ(dialog.metresPerUnit(), 2.5);
}

// Needs the exiv2 tool. It writes three 16x12 grey JPEGs: two carry an EXIF original time, 7
// minutes apart, and the third has none. The folder is stored in the settings so the window opens
// on it.
class HotlinkWindowTest : public FieldToolsTest {
protected:
    void SetUp() override {
        FieldToolsTest::SetUp();
        TREKORA_REQUIRE_TOOL(tool, "exiv2");
        folder = scratchPath("photos");
        ASSERT_TRUE(QDir().mkpath(folder));
        photo(tool, "IMG_0001.JPG", "2005:07:04 09:01:00");
        photo(tool, "IMG_0002.JPG", "2005:07:04 09:08:00");
        photo(tool, "IMG_0003.JPG", "");
        Settings::set("hotlink", "folder", folder);
    }
    void photo(const QString& exiv2, const QString& name, const QString& time) {
        const QString path = QDir(folder).filePath(name);
        QImage image(16, 12, QImage::Format_RGB32);
        image.fill(Qt::gray);
        ASSERT_TRUE(image.save(path, "JPEG"));
        // An empty time writes no EXIF data, leaving the image without a recording time.
        if (time.isEmpty())
            return;
        QProcess process;
        // Uses exiv2's modify action with a set command to write DateTimeOriginal into the file in
        // place.
        process.start(exiv2, {"-M", "set Exif.Photo.DateTimeOriginal " + time, "mo", path});
        ASSERT_TRUE(process.waitForFinished(30000));
    }
    frmHotlinking& open() {
        window->menus().mnuHotlink->trigger();
        EXPECT_NE(window->hotlinkWindow(), nullptr);
        return *window->hotlinkWindow();
    }
    QString folder;
};

TEST_F(HotlinkWindowTest, ListsMatchesAndShowsTheLinks) {
    // A threshold of 0:5:0 is 5 minutes. Each waypoint time then lies 1 minute from one photo and
    // 6 minutes from the other: w1 at 09:07 is 1 minute from IMG_0002 and w2 at 09:02 is 1 minute
    // from IMG_0001.
    Settings::set("hotlink", "threshold", "0:5:0");
    addWaypoint("w1", "44.9", "-93.2", "CRTD 09:07 04-JUL-05");
    // w2's comment carries its time in a second format, month/day/year with seconds, which the
    // matching reads as well.
    addWaypoint("w2", "44.9", "-93.2", "7/4/2005 9:02:00");
    addWaypoint("w3", "44.9", "-93.2", "not a time");
    frmHotlinking& form = open();
    EXPECT_EQ(form.windowTitle(), "Hotlink Form");
    EXPECT_EQ(form.lblTimeMatch->text(), "0:5:0");
    EXPECT_EQ(form.lblTimeCalibration->text(), "0");
    DataGrid& images = form.imageGrid();
    // The header row plus the three images.
    ASSERT_EQ(images.rows(), 4);
    EXPECT_EQ(images.text(2, tools::InternalDateColumn), "2005:07:04 09:08:00");
    EXPECT_TRUE(form.lblStatus->text().startsWith("1 image has no recording time (IMG_0003.JPG"));
    EXPECT_TRUE(ui.messages().isEmpty()); // one summary line, no box per file

    form.cmdMatch->click();
    // Record row 1 (w1) links to IMG_0002 and row 2 (w2) to IMG_0001. Row 3 has no readable time
    // and stays empty.
    EXPECT_EQ(cell(1, "filename"), QDir(folder).filePath("IMG_0002.JPG"));
    EXPECT_EQ(cell(2, "filename"), QDir(folder).filePath("IMG_0001.JPG"));
    EXPECT_EQ(cell(3, "filename"), "");
    EXPECT_EQ(images.text(1, tools::GpsMatchColumn), "w2");
    EXPECT_EQ(images.text(2, tools::GpsMatchColumn), "w1");

    // Non-Date Match disables the time controls and pairs by order.
    form.optNonDate->click();
    EXPECT_FALSE(form.cmdTimeThreshold->isEnabled());
    // Pairing by order fills the third record with the third image, even though that image has no
    // time.
    form.cmdMatch->click();
    EXPECT_EQ(cell(3, "filename"), QDir(folder).filePath("IMG_0003.JPG"));

    // A caption Match cannot use is refused.
    form.optBestMatch->click();
    // "5 minutes" is not in hours:minutes:seconds form, so Match refuses it with a message.
    form.lblTimeMatch->setText("5 minutes");
    form.cmdMatch->click();
    EXPECT_EQ(ui.messages().value(0),
              "The Time-Match Threshold must be hours:minutes:seconds (for example 1:0:0).");

    // Rename keeps the extension; the table's links are not changed.
    images.setCurrent(1, tools::FileNameColumn);
    ui.answerInput(QString("camp.2"));
    form.mnuRenameFile_Click();
    EXPECT_EQ(images.text(1, tools::FileNameColumn), "camp.JPG");
    EXPECT_TRUE(QFile::exists(QDir(folder).filePath("camp.JPG")));
    EXPECT_FALSE(QFile::exists(QDir(folder).filePath("IMG_0001.JPG")));
    EXPECT_EQ(ui.records().last().title, "Rename Image File");
}

TEST_F(HotlinkWindowTest, CalibrationDialogTakesClicksFromBothTablesAndSavesOnOk) {
    addWaypoint("w1", "44.9", "-93.2", "CRTD 08:00 04-JUL-05");
    frmHotlinking& form = open();
    // Without the dialog a click on a record copies nothing.
    window->MSFlexGrid1_Click(1, 1);
    EXPECT_EQ(form.calibrationOnScreen(), nullptr);

    form.mnuTimeProperties->trigger();
    frmTimeCalibrate* dialog = form.calibrationOnScreen();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Hotlink Match Properties");
    // The dialog starts from a 1-hour threshold and a calibration of 0.
    EXPECT_EQ(dialog->tbxHours->text(), "1");
    EXPECT_EQ(dialog->tbxMinutes->text(), "0");
    EXPECT_EQ(dialog->tbxCalibration->text(), "0");

    window->MSFlexGrid1_Click(0, 1); // the header row copies nothing
    EXPECT_EQ(dialog->tbxGPSDate->text(), "");
    window->MSFlexGrid1_Click(1, 1);
    // The record's "04-JUL-05" time is shown as month/day/year.
    EXPECT_EQ(dialog->tbxGPSDate->text(), "07/04/2005");
    EXPECT_EQ(dialog->tbxGPSTime->text(), "08:00:00");
    form.msfgTable_Click(2, 1);
    EXPECT_EQ(dialog->tbxIDate->text(), "07/04/2005");
    EXPECT_EQ(dialog->tbxITime->text(), "09:08:00");
    // The image at 09:08 minus the record at 08:00 gives 1 h 8 min = 68 × 60 = 4080 seconds. The
    // tooltip shows the same offset as days_h:m:s.
    EXPECT_EQ(dialog->tbxCalibration->text(), "4080");
    EXPECT_EQ(dialog->tbxCalibration->toolTip(), "0_1:8:0");

    dialog->tbxMinutes->setText("");
    // Clearing the minutes box puts "0" back, so the threshold always has a number.
    EXPECT_EQ(dialog->tbxMinutes->text(), "0");
    dialog->tbxSeconds->setText("30");
    dialog->cmdOK->click();
    EXPECT_EQ(form.lblTimeMatch->text(), "1:0:30");
    EXPECT_EQ(form.lblTimeCalibration->text(), "4080");

    form.cmdMatch->click();
    // With the 4080-second calibration, 09:08 and 08:00 line up, so w1 matches IMG_0002.
    EXPECT_EQ(cell(1, "filename"), QDir(folder).filePath("IMG_0002.JPG"));
    // Closing the window with Cancel still leaves the threshold, the calibration and the folder in
    // the settings.
    form.cmdCancel->click();
    EXPECT_EQ(Settings::get("hotlink", "threshold"), "1:0:30");
    EXPECT_EQ(Settings::get("hotlink", "calibration"), "4080");
    EXPECT_EQ(Settings::get("hotlink", "folder"), folder);
}

TEST_F(HotlinkWindowTest, LargeFilesAreNotPreviewed) {
    addWaypoint("w1", "44.9", "-93.2"); // the command needs records
    frmHotlinking& form = open();
    QFile big(QDir(folder).filePath("IMG_0000.JPG"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // A 6 MiB file named IMG_0000 sorts first, into image row 1. setFolder reloads the grid so it
    // is listed.
    big.resize(6 * 1024 * 1024);
    big.close();
    form.setFolder(folder);
    form.chkPreview->setChecked(true);
    form.imageGrid().setCurrent(1, tools::FileNameColumn);
    form.msfgTable_EnterCell();
    // Too big a file is refused with one message, and the preview box is unchecked.
    EXPECT_EQ(ui.messages(), QStringList{"File too big to preview"});
    EXPECT_FALSE(form.chkPreview->isChecked());

    // A small picture is drawn within the box.
    form.chkPreview->setChecked(true);
    // Row 2 is now the first small photo.
    form.imageGrid().setCurrent(2, tools::FileNameColumn);
    form.msfgTable_EnterCell();
    ASSERT_FALSE(form.pictPreview->pixmap().isNull());
    // The drawn pixmap is no wider than the preview label.
    EXPECT_LE(form.pictPreview->pixmap().width(), form.pictPreview->width());
}

} // namespace
