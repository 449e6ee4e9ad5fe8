// The screen-shot window against the simulated receiver: fetching, sizes and
// turns, saving, the clipboard, printing, the timer and fetches that fail.
#include "MainWindowFixture.h"

#include "app/ReceiverConnection.h"
#include "app/ReceiverViews.h"
#include "app/frmImage.h"
#include "gps/GarminLink.h"
#include "gps/ReceiverSession.h"
#include "sim/SimulatedReceiver.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPrinter>
#include <QProgressBar>
#include <QTest>

using namespace trekora;
using namespace trekora::sim;
using test::MainWindowTest;

namespace {

// Each startUnit replaces the unit, and the window may outlive several units. TearDown closes the
// window before destroying the last unit.
class ScreenShotTest : public MainWindowTest {
protected:
    void TearDown() override {
        MainWindowTest::TearDown();
        unit.reset();
    }

    // Creates a fresh unit on port 1 with a short acknowledgement timeout and two retries. If no
    // window exists yet, it starts one that connects at once; otherwise it reopens the port on the
    // existing window. Link timing is set again after each connection.
    void startUnit(SimConfig config = {}) {
        config.ackTimeoutMs = 250;
        config.retries = 2;
        unit = std::make_unique<SimulatedReceiver>(config);
        ASSERT_TRUE(unit->start());
        unit->assignToPort(1);
        Settings::set("port", "port", "1");
        if (!window) {
            connectAtStart = true;
            start();
        } else {
            window->mnuOpenPort_Click();
        }
        GarminLink::Timing timing;
        timing.ackTimeoutMs = 250;
        timing.retries = 2;
        timing.transferStallMs = 1500;
        window->garmin().setTiming(timing);
    }

    // Returns null when no image window is open, for example before the first fetch or after the
    // window has been closed.
    frmImage* image() { return ReceiverViews::of(*window)->imageWindow(); }

    // Runs one fetch to its end; true when it finished in time.
    bool fetch() {
        window->menus().mnuScreenShot->trigger();
        // A fetch that fails still ends, and still returns true here. Only a fetch still running
        // after 20 s returns false.
        return QTest::qWaitFor([this] { return !ReceiverViews::of(*window)->fetching(); }, 20000);
    }

    std::unique_ptr<SimulatedReceiver> unit;
};

} // namespace

TEST_F(ScreenShotTest, AFetchShowsThePictureAtTheStoredSize) {
    startUnit();
    ASSERT_TRUE(window->isControlEnabled("mnuScreenShot"));
    ASSERT_TRUE(fetch());
    ASSERT_NE(image(), nullptr);
    // The session counts a screen shot as busy while its window stays open; closing the window
    // clears it.
    EXPECT_TRUE(window->session().screenShotBusy());
    EXPECT_EQ(image()->windowTitle(), "GPS Display");
    EXPECT_FALSE(image()->pbProgress->isVisible());
    EXPECT_FALSE(image()->lblLoading->isVisible());
    EXPECT_EQ(image()->sourcePicture(), unit->screenPicture());
    // No stored size: 3X.
    EXPECT_EQ(image()->displayedPicture(), screen::enlarged(unit->screenPicture(), 3));
    // At 3X the widget is 480 by 864, so the unit's picture is 160 by 288 (480 / 3 by 864 / 3).
    EXPECT_EQ(image()->picSized->size(), QSize(480, 864));

    // Size item 0 is 1X, stored as "0". Rotating right at 1X then turns 160 by 288 into 288 by
    // 160.
    image()->mnuSize[0]->trigger();
    EXPECT_EQ(image()->windowTitle(), "GPS Display 1X");
    EXPECT_EQ(Settings::get("image", "size"), "0");
    image()->mnuRot[0]->trigger();
    EXPECT_EQ(image()->displayedPicture(),
              screen::rotated(unit->screenPicture(), screen::Rotation::Right90));
    EXPECT_EQ(image()->picSized->size(), QSize(288, 160));
    // A size change starts again from the picture as received.
    image()->mnuSize[2]->trigger();
    EXPECT_EQ(image()->windowTitle(), "GPS Display 3X");
    EXPECT_EQ(image()->displayedPicture(), screen::enlarged(unit->screenPicture(), 3));

    EXPECT_EQ(image()->mnuRot[0]->text(), QString::fromUtf8("Rotate 90\u00B0 &Right"));
    // The window is deleted later, so the deferred deletions are run before checking it is gone.
    image()->mnuExit->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(image(), nullptr);
    EXPECT_FALSE(window->session().screenShotBusy());
}

TEST_F(ScreenShotTest, SmallPicturesShowTwiceAndTurnedUnitsUpright) {
    struct Case {
        const char* what;
        SimConfig config;
        int factor;
    };
    // The first case uses a screen only 100 pixels high, and the second a unit with product id
    // 129. Both are expected at 2X.
    SimConfig small;
    small.screen = ScreenFormat{64, 100, 1, false};
    SimConfig turned;
    turned.productId = 129;
    Settings::set("image", "size", "0");
    for (const Case& c : {Case{"100 high", small, 2}, Case{"product 129", turned, 2}}) {
        SCOPED_TRACE(c.what);
        startUnit(c.config);
        ASSERT_TRUE(fetch());
        EXPECT_EQ(image()->displayedPicture(), screen::enlarged(unit->screenPicture(), c.factor));
        // The checked size item is factor - 1, so for 2X it is item 1.
        EXPECT_EQ(image()->checkedSize(), c.factor - 1);
        window->mnuClosePort_Click();
    }
    // The stored size starts at "0" and ends as "1", so the enlargement chosen for these units is
    // saved.
    EXPECT_EQ(Settings::get("image", "size"), "1");
}

TEST_F(ScreenShotTest, SavedCopiedAndPrintedAsShown) {
    Settings::set("image", "size", "1");
    startUnit();
    ASSERT_TRUE(fetch());
    image()->mnuRot[1]->trigger();
    const QImage shown = image()->displayedPicture();

    // BMP by default, PNG when chosen; both read back identical.
    const struct {
        QString answer;
        int filter;
        QString written;
    } saves[] = {{scratchPath("shot"), 1, scratchPath("shot.bmp")},
                 {scratchPath("shot.png"), 2, scratchPath("shot.png")}};
    for (const auto& s : saves) {
        ui.answerFile(s.answer, s.filter);
        image()->mnuSaveFile->trigger();
        EXPECT_EQ(QImage(s.written).convertToFormat(QImage::Format_RGB32), shown)
            << s.written.toStdString();
    }
    // The first file dialog shows its filter list in the "label|pattern" pair form.
    EXPECT_EQ(ui.records().value(0).title, "Bitmap (*.bmp)|*.bmp|PNG Image (*.png)|*.png");
    EXPECT_TRUE(ui.messages().isEmpty());
    // An existing file is kept when the answer is No.
    const QByteArray before = [&] {
        QFile f(scratchPath("shot.bmp"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // The size changes before this save, so an overwrite would change the file's bytes; equal
    // bytes prove it was kept.
    image()->mnuSize[0]->trigger();
    ui.answerFile(scratchPath("shot.bmp"));
    ui.answerMessage(Answer::No);
    image()->mnuSaveFile->trigger();
    EXPECT_EQ(ui.messages().value(0), "File already exists.  Would you like to overwrite it?");
    QFile kept(scratchPath("shot.bmp"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), before);

    ui.clear();
    image()->mnuSave->trigger();
    EXPECT_EQ(ui.messages().value(0), "Image copied to clipboard. Do paste in destination app.");
    EXPECT_EQ(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
              image()->displayedPicture());

    // Print to PDF, and printing through a printer that writes PDF: one page each.
    ui.answerFile(scratchPath("shot.pdf"));
    image()->mnuPrintPdf->trigger();
    // Replacing the printer chooser sends Print to a PDF file, with no printer dialog shown.
    image()->choosePrinter = [this](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(scratchPath("printed.pdf"));
        return true;
    };
    image()->mnuPrint->trigger();
    for (const char* name : {"shot.pdf", "printed.pdf"}) {
        QFile pdf(scratchPath(QString::fromLatin1(name)));
        ASSERT_TRUE(pdf.open(QIODevice::ReadOnly)) << name;
        const QByteArray bytes = pdf.readAll();
        EXPECT_TRUE(bytes.startsWith("%PDF")) << name;
        // Counting "/Type /Page" followed by a newline or a space leaves out "/Type /Pages", so
        // each PDF must hold exactly one page.
        EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page "), 1) << name;
    }
}

TEST_F(ScreenShotTest, AUnitTooOldIsToldSoAndNoWindowOpens) {
    SimConfig config;
    // This product id with software version 300 is refused before any fetch, so no image window is
    // created.
    config.productId = 77;
    config.softwareVersion = 300;
    startUnit(config);
    window->menus().mnuScreenShot->trigger();
    EXPECT_EQ(ui.messages().value(0), "The software on your Garmin is too old and, as a result, "
                                      "can not handle the screen shot functionality.");
    EXPECT_EQ(image(), nullptr);
}

TEST_F(ScreenShotTest, APictureThatStopsKeepsThePreviousOneAndTheTimerGoesOn) {
    const struct {
        Fault fault;
        const char* says;
    } cases[] = {{Fault::StopMidTransfer, "fell silent"},
                 // Whichever comes first: the silence or the lost device.
                 {Fault::Vanish, "The picture did not arrive: "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        startUnit();
        ASSERT_TRUE(fetch());
        const QImage previous = image()->displayedPicture();
        // Interval item 1 sets the refresh timer to 15000 ms. The timer keeps running across the
        // failed fetch below.
        image()->mnuInterval[1]->trigger();
        EXPECT_EQ(image()->Timer3.interval(), 15000);

        // The same port now leads to a unit with the fault.
        window->mnuClosePort_Click();
        SimConfig faulty;
        faulty.fault = c.fault;
        faulty.screen = ScreenFormat{40, 30, 16, false}; // another picture, had it arrived
        startUnit(faulty);
        ASSERT_TRUE(fetch());
        // The failed fetch leaves the previous picture shown and puts the reason in the loading
        // label.
        EXPECT_EQ(image()->displayedPicture(), previous);
        EXPECT_FALSE(image()->pbProgress->isVisible());
        EXPECT_TRUE(image()->lblLoading->isVisible());
        EXPECT_TRUE(image()->lblLoading->text().contains(QLatin1String(c.says)))
            << image()->lblLoading->text().toStdString();
        EXPECT_TRUE(image()->Timer3.isActive());
        // Interval item 0 stops the timer.
        image()->mnuInterval[0]->trigger();
        EXPECT_FALSE(image()->Timer3.isActive());
        window->mnuClosePort_Click();
    }
}

TEST_F(ScreenShotTest, TheTimerFetchesAgain) {
    startUnit();
    ASSERT_TRUE(fetch());
    // Interval item 3 is 45000 ms, and its item is checked.
    image()->mnuInterval[3]->trigger();
    EXPECT_EQ(image()->Timer3.interval(), 45000);
    EXPECT_TRUE(image()->mnuInterval[3]->isChecked());
    // A short interval stands in for the 45 seconds.
    image()->Timer3.setInterval(20);
    // The unit's data is replaced, and the test waits for a timer fetch to bring the source
    // picture in line with what the unit reports.
    unit->setData(SimData{});
    EXPECT_TRUE(QTest::qWaitFor(
        [this] { return image()->sourcePicture() == unit->screenPicture(); }, 20000));
}
