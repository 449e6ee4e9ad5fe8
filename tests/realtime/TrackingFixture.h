/*
 * Test doubles and a fixture for the real-time tracking tests. TrackingTest builds a headless
 * GpsTable and a RealTimeTracking that uses FakeTrackingHost as its main window, ScriptedPrompts
 * for questions and RecordingHosts for the desktop partners and the map. The tests set and read
 * all of these as plain fields. FakeTrackingHost keeps each label and call as strings, answers
 * settings from its bool fields, projects onto a plane of degrees × 1000 and serves a clock that
 * advance moves. Opening and closing the window call back into the session, so SetUp gives the
 * host its tracking pointer.
 */
#pragma once

#include "realtime/LogPrompts.h"
#include "realtime/RealTimeHosts.h"
#include "realtime/RealTimeTracking.h"
#include "support/TestEnvironment.h"
#include "table/GpsTable.h"

#include <QStringList>
#include <deque>
#include <memory>

namespace trekora::test {

// Prompts answered from a queue; every question and error box is recorded.
class ScriptedPrompts : public realtime::LogPrompts {
public:
    QString inputText(const QString& prompt, const QString&, const QString& defaultText) override {
        // Each question is recorded as "prompt [default]", so tests can check which default name
        // was offered.
        questions << prompt + QStringLiteral(" [") + defaultText + QLatin1Char(']');
        // An empty queue takes the default; a queued empty QString is returned as it is, which the
        // tests use as a cancel.
        if (answers.empty())
            return defaultText;
        QString a = answers.front();
        answers.pop_front();
        return a;
    }
    void errorBox(const QString& text) override { errors << text; }

    std::deque<QString> answers;
    QStringList questions;
    QStringList errors;
};

// Desktop partners and a map display that record what they are sent.
class RecordingHosts : public realtime::RealTimeHosts,
                       public realtime::DesktopPartners,
                       public realtime::LiveMapDisplay {
public:
    // The map exists only when mapPresent is set; otherwise the session gets null.
    realtime::LiveMapDisplay* mapDisplay() override { return mapPresent ? this : nullptr; }
    realtime::DesktopPartners* partners() override { return this; }
    bool arcviewPresent() override { return arcview; }
    void arcviewExecute(const QString& command) override { sent << "AV " + command; }
    bool landviewPresent() override { return landview; }
    void landviewSendPosition(const QString& text) override { sent << "LV " + text; }
    void landviewStop() override { sent << QStringLiteral("LV RTC"); }
    bool RT_SendPoint(const realtime::LivePoint& p) override {
        points.push_back(p);
        return true;
    }
    void RT_Graphics_Delete() override { sent << QStringLiteral("MAP delete"); }
    void Save_ToShapefile(const QString& path) override { sent << "MAP layer " + path; }
    void Refresh_DataFrame() override {}

    bool arcview = false;
    bool landview = false;
    bool mapPresent = false;
    QStringList sent;
    std::vector<realtime::LivePoint> points;
};

// A main window stand-in: it keeps what tracking shows, answers its
// questions from fields, and opens and closes the real-time window as the
// real one does (closing runs the window's closing steps once).
class FakeTrackingHost : public realtime::TrackingHost {
public:
    realtime::RealTimeTracking* tracking = nullptr;

    bool linkBusy() const override { return busy; }
    void setLinkBusy(bool b) override { busy = b; }
    void waitForLinkFree() override {}
    bool nmeaMode() const override { return nmea; }
    void startPositionStream() override { calls << QStringLiteral("start stream"); }
    void stopPositionStream() override { calls << QStringLiteral("stop stream"); }
    // Returns clock, which holds the date and time record the session asks the receiver for.
    std::optional<DateTimeRecord> requestDateTime() override { return clock; }
    bool realTimeFlag() const override { return flag; }
    void setRealTimeFlag(bool on) override { flag = on; }
    // Each state is recorded as its number, as in "controls 7".
    void setControls(ControlState state) override {
        calls << QStringLiteral("controls %1").arg(int(state));
        // Only the started and stopped states change whether Stop is enabled; any other state
        // leaves it as it was.
        stopEnabled = state == ControlState::RealTimeStarted   ? true
                      : state == ControlState::RealTimeStopped ? false
                                                               : stopEnabled;
    }
    void setMessage(const QString& text) override { status = text; }
    bool stopCommandEnabled() const override { return stopEnabled; }
    bool metersTicked() const override { return meters; }
    void leaveTopBand() override {}
    void showPosition(const QString& la, const QString& lo) override {
        lat = la;
        lon = lo;
    }
    void showAltitude(const QString& t) override { alt = t; }
    void showEpe(const QString& t) override { epe = t; }
    void showNmeaMode() override { nmeaShown = true; }
    void showDate(const QString& t) override { date = t; }
    void showTime(const QString& t) override { time = t; }
    void showProjectionFailure(const QString& definition) override {
        calls << "projection failed " + definition;
    }
    QString temporaryShapefile() const override { return tempShapefile; }
    void openWindow() override {
        windowOpen = true;
        // Calls into tracking, so the tracking pointer must already be set.
        tracking->windowOpened();
    }
    void closeWindow() override {
        // A second close returns here, so the window's closing steps run once per opening.
        if (!windowOpen)
            return;
        windowOpen = false;
        calls << QStringLiteral("window closed");
        tracking->windowClosing();
    }
    void showProjected(const QString& x, const QString& y) override {
        projX = x;
        projY = y;
    }
    void enableGisDisplay(bool gis, bool trackUp) override {
        gisEnabled = gis;
        trackUpEnabled = trackUp;
    }
    // A simple plane: x = longitude × 1000, y = latitude × 1000.
    realtime::ProjectedPosition project(double longitude, double latitude) override {
        realtime::ProjectedPosition p;
        p.definition = QStringLiteral("+proj=test");
        // A failed projection still carries the definition that the failure report names, and
        // leaves ok unset.
        if (failProjection)
            return p;
        p.ok = true;
        p.x = longitude * 1000;
        p.y = latitude * 1000;
        // Ten decimals: -93.12345678 becomes -93123.4567800000.
        p.xText = QString::number(p.x, 'f', 10);
        p.yText = QString::number(p.y, 'f', 10);
        return p;
    }
    // Only advance moves it, so time tolerances see exactly the steps a test takes.
    QDateTime now() const override { return clockNow; }

    bool busy = false;
    bool nmea = false;
    bool flag = false;
    bool stopEnabled = false;
    bool meters = true;
    bool failProjection = false;
    bool windowOpen = false;
    bool nmeaShown = false;
    bool gisEnabled = false;
    bool trackUpEnabled = false;
    // 7/4/2005 9:05:03, which the row's date and time cells show; clockNow starts at the same
    // instant.
    std::optional<DateTimeRecord> clock = DateTimeRecord{7, 4, 2005, 9, 5, 3};
    QDateTime clockNow = QDateTime(QDate(2005, 7, 4), QTime(9, 5, 3));
    QString tempShapefile;
    QStringList calls;
    QString status, lat, lon, alt, epe, date, time, projX, projY;
};

// A tracking session over a headless table, with recording hosts.
class TrackingTest : public TestEnvironment {
protected:
    void SetUp() override {
        TestEnvironment::SetUp();
        table = std::make_unique<GpsTable>(tableHost);
        // Built from the table, host and prompts; TearDown destroys it before the table.
        tracking = std::make_unique<realtime::RealTimeTracking>(*table, host, prompts);
        host.tracking = tracking.get();
        // The partner stop marker is this path plus ".done".
        host.tempShapefile = scratchPath(QStringLiteral("gpstemp"));
        tracking->setHosts(&hosts);
    }
    void TearDown() override {
        tracking.reset();
        table.reset();
        TestEnvironment::TearDown();
    }

    // A cell of the table by row and field name.
    QString cell(int row, const char* field) const {
        return table->grid().text(row, table->FindColumn(QString::fromLatin1(field)));
    }
    // Every cell of a row, joined with ",".
    QString rowText(int row) const {
        QStringList cells;
        // Column 0 is skipped, so rowText holds only the field cells.
        for (int c = 1; c < table->grid().cols(); ++c)
            cells << table->grid().text(row, c);
        return cells.join(QLatin1Char(','));
    }
    // With no records this gives 0 instead of asking recordCount.
    int records() const { return table->hasRecords() ? table->recordCount() : 0; }
    // Moves only now(); the record in clock stays as it is.
    void advance(int seconds) { host.clockNow = host.clockNow.addSecs(seconds); }

    HeadlessTableHost tableHost;
    FakeTrackingHost host;
    ScriptedPrompts prompts;
    RecordingHosts hosts;
    std::unique_ptr<GpsTable> table;
    std::unique_ptr<realtime::RealTimeTracking> tracking;
};

} // namespace trekora::test
