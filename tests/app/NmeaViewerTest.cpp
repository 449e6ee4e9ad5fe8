// The NMEA viewer in the main window: collecting from the first sentence,
// hiding and unloading, Shift-click, the stored boxes, Save, the bounded text
// and the pause.
#include "MainWindowFixture.h"

#include "app/ReceiverViews.h"
#include "app/frmNMEAViewer.h"

#include <QCheckBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

using namespace trekora;
using test::MainWindowTest;

namespace {

class NmeaViewerTest : public MainWindowTest {
protected:
    // Returns null before the first sentence and again after the close box unloads the viewer.
    frmNMEAViewer* viewer() { return ReceiverViews::of(*window)->loadedNmeaViewer(); }
    void feed(const QString& sentence, nmea::Checksum checksum = nmea::Checksum::Good) {
        // The checksum state is passed with each sentence; it decides whether bad sentences are
        // shown.
        ReceiverViews::of(*window)->feedSentence(sentence, checksum);
    }
    // Closing with the close box unloads the window once events have run.
    void closeBox() {
        viewer()->close();
        // Runs the pending deleteLater events, so the viewer is already destroyed when the next
        // check runs.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

const QString kGga = QStringLiteral("$GPGGA,1");
const QString kRmc = QStringLiteral("$GPRMC,2");

} // namespace

TEST_F(NmeaViewerTest, CollectsFromTheFirstSentenceWhetherShownOrNot) {
    start();
    // NmeaMode is the control state in which the viewer's menu entry is enabled.
    window->Set_Controls(ControlState::NmeaMode);
    EXPECT_TRUE(window->isControlEnabled("mnuNMEA"));
    EXPECT_EQ(viewer(), nullptr);

    // The first sentence loads the viewer hidden, and text is collected from then on.
    feed(kGga);
    ASSERT_NE(viewer(), nullptr);
    EXPECT_FALSE(viewer()->isVisible());
    feed(kRmc);
    // text() joins lines with CRLF and has no trailing separator.
    EXPECT_EQ(viewer()->text(), kGga + "\r\n" + kRmc);

    window->menus().mnuNMEA->trigger();
    EXPECT_TRUE(viewer()->isVisible());
    EXPECT_EQ(viewer()->windowTitle(), "NMEA Viewer");
    EXPECT_GE(viewer()->minimumWidth(), 433);
    EXPECT_GE(viewer()->minimumHeight(), 446);
    // cmdClose only hides the window, so collecting goes on and the text is kept.
    viewer()->cmdClose->click();
    EXPECT_FALSE(viewer()->isVisible());
    feed(kGga);
    EXPECT_EQ(viewer()->text(), kGga + "\r\n" + kRmc + "\r\n" + kGga);

    // The close box drops the text; the next sentence starts a fresh one.
    closeBox();
    EXPECT_EQ(viewer(), nullptr);
    feed(kRmc);
    EXPECT_EQ(viewer()->text(), kRmc);
}

TEST_F(NmeaViewerTest, SentencesGoInAtTheInsertionPoint) {
    start();
    feed(kGga);
    feed(kRmc);
    // flush moves pending sentences into the text box, so the cursor is placed within text that is
    // already shown.
    viewer()->flush();
    // The user puts the insertion point after the first line.
    QTextCursor cursor = viewer()->tbxNMEAStrings->textCursor();
    // Position kGga.size() is the end of the first line.
    cursor.setPosition(kGga.size());
    viewer()->tbxNMEAStrings->setTextCursor(cursor);
    feed(QStringLiteral("$GPGSA,3"));
    // The new sentence goes in at the cursor, followed by CRLF, ahead of the second line.
    EXPECT_EQ(viewer()->text(), kGga + "\r\n$GPGSA,3\r\n" + kRmc);
}

TEST_F(NmeaViewerTest, ShiftClickSetsEveryBoxAlike) {
    start();
    ReceiverViews::of(*window)->mnuViewNMEA_Click();
    auto& boxes = viewer()->checkBoxes;
    // Index 11 of checkBoxes is the GSV box, as the name check confirms.
    QCheckBox* gsv = boxes[11];
    ASSERT_EQ(gsv->objectName(), "chkGPGSV");
    // One box is unticked first, so the Shift-click starts from mixed states; the clicked box's
    // new state is then copied to every box.
    boxes[3]->setChecked(false);
    QTest::mouseClick(gsv, Qt::LeftButton, Qt::ShiftModifier, gsv->rect().center());
    for (QCheckBox* box : boxes)
        EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
    QTest::mouseClick(gsv, Qt::LeftButton, Qt::ShiftModifier, gsv->rect().center());
    for (QCheckBox* box : boxes)
        EXPECT_TRUE(box->isChecked()) << box->objectName().toStdString();
    // A plain click toggles only its own box.
    QTest::mouseClick(gsv, Qt::LeftButton, Qt::NoModifier, gsv->rect().center());
    EXPECT_FALSE(gsv->isChecked());
    EXPECT_TRUE(boxes[12]->isChecked());
    // GSV held back now, GGA still shown.
    feed(QStringLiteral("$GPGSV,1"));
    feed(kGga);
    EXPECT_EQ(viewer()->text(), kGga);
}

TEST_F(NmeaViewerTest, BoxesAreReadLenientlyAndStoredWhenUnloaded) {
    start();
    // Only two of the 35 states are stored; the missing ones default to ticked.
    Settings::set("NMEA", "checkboxes", "0,1");
    feed(kGga);
    const nmea::BoxStates loaded = viewer()->getNMEACodes();
    EXPECT_FALSE(loaded[0]);
    EXPECT_TRUE(loaded[1]);
    EXPECT_TRUE(loaded[34]);
    viewer()->checkBoxes[34]->setChecked(false);
    // Unloading writes all 35 states back, including the edited last box.
    closeBox();
    const QStringList stored = Settings::get("NMEA", "checkboxes").split(',');
    ASSERT_EQ(stored.size(), 35);
    EXPECT_EQ(stored[0], "0");
    EXPECT_EQ(stored[1], "1");
    EXPECT_EQ(stored[34], "0");
}

TEST_F(NmeaViewerTest, BadChecksumsShowOnlyWhenTicked) {
    start();
    const QString bad = QStringLiteral("$GPGGA,7*00");
    // A bad-checksum sentence is dropped unless chkBadChecksums is ticked; it is then shown with
    // badChecksumMark appended.
    feed(bad, nmea::Checksum::Bad);
    EXPECT_EQ(viewer()->text(), "");
    viewer()->chkBadChecksums->setChecked(true);
    feed(bad, nmea::Checksum::Bad);
    EXPECT_EQ(viewer()->text(), bad + nmea::badChecksumMark());
}

TEST_F(NmeaViewerTest, SaveWritesTheTextAndAsksBeforeOverwriting) {
    start();
    feed(kGga);
    feed(kRmc);
    const QString path = scratchPath("nmea.txt");
    // The queued file name answers the save dialog; the file ends each line with CRLF, unlike
    // text().
    ui.answerFile(path);
    viewer()->cmdSave->click();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("$GPGGA,1\r\n$GPRMC,2\r\n"));
    file.close();
    EXPECT_EQ(ui.messages().value(0), "File was written successfully to " + path);
    // The dialog record's title holds the file filter.
    EXPECT_EQ(ui.records().value(0).title, "Text File (*.txt)|*.txt");

    // No keeps the file as it was.
    feed(kGga);
    ui.clear();
    ui.answerFile(path);
    // Answering No at the overwrite prompt leaves the earlier two-line file, and the newer third
    // line is not written.
    ui.answerMessage(Answer::No);
    viewer()->cmdSave->click();
    EXPECT_EQ(ui.messages(), QStringList{"File already exists.  Would you like to overwrite it?"});
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().count('\n'), 2);
}

TEST_F(NmeaViewerTest, TheTextKeepsTheNewestLinesAndSaveSaysWhatWasDropped) {
    start();
    // kMaxLines plus 25 sentences, so exactly the 25 oldest are dropped and $GPGGA,25 becomes the
    // first line kept.
    const int total = frmNMEAViewer::kMaxLines + 25;
    for (int i = 0; i < total; ++i)
        feed(QStringLiteral("$GPGGA,%1").arg(i));
    viewer()->flush();
    EXPECT_EQ(viewer()->tbxNMEAStrings->document()->blockCount(), frmNMEAViewer::kMaxLines);
    EXPECT_EQ(viewer()->droppedLines(), 25);
    EXPECT_TRUE(viewer()->text().startsWith("$GPGGA,25\r\n"));
    EXPECT_TRUE(viewer()->text().endsWith(QStringLiteral("$GPGGA,%1").arg(total - 1)));
    // Later sentences push the oldest lines out of the box itself.
    for (int i = total; i < total + 10; ++i)
        feed(QStringLiteral("$GPGGA,%1").arg(i));
    viewer()->flush();
    EXPECT_EQ(viewer()->tbxNMEAStrings->document()->blockCount(), frmNMEAViewer::kMaxLines);
    EXPECT_EQ(viewer()->droppedLines(), 35);
    EXPECT_TRUE(viewer()->text().startsWith("$GPGGA,35\r\n"));

    const QString path = scratchPath("kept.txt");
    ui.answerFile(path);
    viewer()->cmdSave->click();
    const QString message = ui.messages().value(0);
    EXPECT_TRUE(message.startsWith("File was written successfully to " + path + "\r\n"));
    // The success message adds, after CRLF, how many lines were dropped and so are missing from
    // the file.
    EXPECT_TRUE(message.contains(" 35 lines")) << message.toStdString();
}

TEST_F(NmeaViewerTest, PauseStopsTheScrollingNotTheCollecting) {
    start();
    ReceiverViews::of(*window)->mnuViewNMEA_Click();
    for (int i = 0; i < 300; ++i)
        feed(QStringLiteral("$GPGGA,%1").arg(i));
    viewer()->flush();
    QScrollBar* bar = viewer()->tbxNMEAStrings->verticalScrollBar();
    // Without pause the scroll bar follows the end after each flush.
    EXPECT_EQ(bar->value(), bar->maximum()); // follows the newest line
    // Pause keeps the scroll position while sentences are still collected; a second click resumes
    // following the newest line.
    viewer()->cmdPause->click();
    bar->setValue(10);
    for (int i = 300; i < 400; ++i)
        feed(QStringLiteral("$GPGGA,%1").arg(i));
    viewer()->flush();
    EXPECT_EQ(bar->value(), 10);
    EXPECT_TRUE(viewer()->text().endsWith("$GPGGA,399"));
    viewer()->cmdPause->click();
    feed(kGga);
    viewer()->flush();
    EXPECT_EQ(bar->value(), bar->maximum());
}
