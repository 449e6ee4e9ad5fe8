// A program killed while it logs at ten positions a second leaves layers
// that GDAL opens without a warning and that hold every point it reported
// as logged. The logging child is this test program, run again.
#include "gps/GarminRecords.h"
#include "realtime/TrackingFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <csignal>
#include <cstdio>

using namespace trekora;
using namespace trekora::realtime;
using namespace trekora::test;

namespace {

// Environment variable through which the parent passes the layer directory to the child run; the
// child test refuses to run without it.
const char* const kChildDir = "TREKORA_RT_CHILD_DIR";

class CrashSafetyTest : public TrackingTest {
protected:
    // Runs an external tool, returns its standard output and puts its standard error in *err. A
    // tool that has not finished within 60 s gives whatever it has written so far.
    QString runTool(const QString& tool, const QStringList& args, QString* err) {
        QProcess p;
        p.start(tool, args);
        p.waitForFinished(60000);
        *err = QString::fromUtf8(p.readAllStandardError());
        return QString::fromUtf8(p.readAllStandardOutput());
    }
};

// The child: logs positions into three layers at 10 Hz until it is killed,
// printing each point's number once Record_Point has returned.
TEST_F(CrashSafetyTest, DISABLED_ChildLogsUntilKilled) {
    // Only the parent test below sets the directory; if the child is run by hand, this assertion
    // stops it.
    const QString dir = qEnvironmentVariable(kChildDir);
    ASSERT_FALSE(dir.isEmpty());
    tracking->mnuStartRealTime_Click();
    RealTimeLog& log = tracking->log();
    const char* names[] = {"points.shp", "line.shp", "area.shp"};
    for (DataType type : kDataTypes) {
        // Each type gets its own file, chosen by its index into names, and logging starts at once,
        // so every position goes to all three layers.
        ASSERT_TRUE(log.loadFile(type, dir + '/' + names[int(type)], true));
        log.setCommandControls(LogCommand::Start, false);
    }
    for (int n = 1; n < 100000; ++n) {
        PvtRecord p;
        // Point n lies n × 0.00001° north of 45°, which the parent later checks against the saved
        // y values.
        p.latitude = 45 + n * 0.00001;
        p.longitude = -93;
        p.fix = 3;
        tracking->onPvt(p);
        // The count is printed only after onPvt returns, and stdout is flushed, so each printed
        // number is a point the log already holds.
        std::printf("logged %d\n", log.count(DataType::Point));
        std::fflush(stdout);
        QThread::msleep(100);
    }
}

TEST_F(CrashSafetyTest, KilledWhileLoggingKeepsEveryReportedPoint) {
    TREKORA_REQUIRE_TOOL(ogrinfo, "ogrinfo");
    const QString dir = scratchPath(QStringLiteral("layers"));
    ASSERT_TRUE(QDir().mkpath(dir));
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildDir), dir);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=CrashSafetyTest.DISABLED_ChildLogsUntilKilled"),
                 QStringLiteral("--gtest_also_run_disabled_tests")});
    ASSERT_TRUE(child.waitForStarted());
    int reported = 0;
    QByteArray output;
    // Reads until the child has reported 30 points or has been silent for 10 s. The last match
    // wins, since the count only grows.
    while (reported < 30 && child.waitForReadyRead(10000)) {
        output += child.readAllStandardOutput();
        static const QRegularExpression logged(QStringLiteral("logged (\\d+)\\n"));
        for (auto it = logged.globalMatch(QString::fromLatin1(output)); it.hasNext();)
            reported = it.next().captured(1).toInt();
    }
    ASSERT_GE(reported, 30) << output.toStdString() << child.readAllStandardError().toStdString();
    ::kill(pid_t(child.processId()), SIGKILL);
    child.waitForFinished(10000);
    // Whatever the child printed before it died was logged before it said so.
    output += child.readAllStandardOutput();
    for (auto it = QRegularExpression(QStringLiteral("logged (\\d+)\\n"))
                       .globalMatch(QString::fromLatin1(output));
         it.hasNext();)
        reported = it.next().captured(1).toInt();

    QString err;
    // -ro opens the layer read-only and -al lists every feature, so each point appears as a POINT
    // line. Any text on standard error fails the check.
    const QString points = runTool(ogrinfo, {"-ro", "-al", dir + "/points.shp"}, &err);
    EXPECT_TRUE(err.trimmed().isEmpty()) << err.toStdString();
    const QRegularExpression pointLine(QStringLiteral("POINT \\((-?[0-9.]+) (-?[0-9.]+)\\)"));
    QList<double> northings;
    for (auto it = pointLine.globalMatch(points); it.hasNext();)
        northings << it.next().captured(2).toDouble();
    ASSERT_GE(northings.size(), reported);
    for (int n = 1; n <= reported; ++n)
        EXPECT_NEAR(northings[n - 1], (45 + n * 0.00001) * 1000, 1e-6) << "point " << n;
    for (const char* layer : {"/line.shp", "/area.shp"}) {
        // -so prints only a summary: for the line and area layers, the check is just that GDAL
        // opens them without complaint.
        runTool(ogrinfo, {"-ro", "-al", "-so", dir + layer}, &err);
        EXPECT_TRUE(err.trimmed().isEmpty()) << layer << ": " << err.toStdString();
    }
}

} // namespace
