// The plugin's socket under bad input and a QGIS that stops answering or
// goes away: errors come back as errors, nothing crashes, and the host is
// "not present" at once.
#include "QgisFixture.h"

#include "hosts/MapError.h"
#include "hosts/QgisProtocol.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QLocalSocket>

namespace trekora::test {
namespace {

using hosts::MapError;
namespace errors = hosts::map_errors;

// Adds a raw connection to the plugin, so tests can send bytes the host itself would never send.
// errorOf turns a MapError thrown by a call into its number, and gives 0 when the call succeeds.
class QgisProtocolTest : public QgisFixture {
protected:
    // A raw connection to the plugin, beside the host's.
    void connectRaw() {
        raw.connectToServer(socket);
        ASSERT_TRUE(raw.waitForConnected(5000));
    }
    QJsonObject rawAnswer() {
        // Waits for a whole newline-ended line. After 30 s with no data it returns an empty
        // object, so the checks that follow fail instead of hanging.
        while (!raw.canReadLine())
            if (!raw.waitForReadyRead(30000))
                return {};
        return QJsonDocument::fromJson(raw.readLine()).object();
    }
    int errorOf(const std::function<void()>& call) {
        try {
            call();
        } catch (const MapError& e) {
            return e.number();
        }
        return 0;
    }
    QLocalSocket raw;
};

TEST_F(QgisProtocolTest, BadLinesAreAnsweredWithErrorsAndTheConnectionGoesOn) {
    startQgis();
    connectRaw();
    struct Case {
        QByteArray line;
        QJsonValue id;
        QString description;
    };
    // In order, the cases are: unparseable text, JSON that is not an object, a string id, a
    // missing op, unknown op names (one of them a Python dunder name), a lookup that finds
    // nothing, a non-number in an extent, an unexpected argument, and bytes that are not UTF-8.
    // When the id cannot be read, the answer carries a null id. An empty description accepts any
    // error.
    const Case cases[] = {
        {"this is not json\n", QJsonValue::Null, "Malformed request"},
        {"[1,2,3]\n", QJsonValue::Null, "Malformed request: no id"},
        {"{\"id\":\"7\",\"op\":\"extent\"}\n", QJsonValue::Null, "Malformed request: no id"},
        {"{\"id\":4,\"args\":{}}\n", 4, "Malformed request: no op"},
        {"{\"id\":5,\"op\":\"launchMissiles\"}\n", 5, "Unknown request: launchMissiles"},
        {"{\"id\":6,\"op\":\"__init__\"}\n", 6, "Unknown request: __init__"},
        {"{\"id\":7,\"op\":\"graphic\",\"args\":{\"id\":424242}}\n", 7,
         "The graphic element does not exist"},
        {"{\"id\":8,\"op\":\"setExtent\",\"args\":{\"extent\":[0,0,\"x\",1]}}\n", 8,
         "Not a number: envelope"},
        {"{\"id\":9,\"op\":\"extent\",\"args\":{\"nope\":1}}\n", 9, ""},
        {"\xff\xfe\n", QJsonValue::Null, "Malformed request"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        raw.write(c.line);
        const QJsonObject answer = rawAnswer();
        EXPECT_EQ(answer["id"], c.id);
        ASSERT_TRUE(answer.contains("error"));
        if (!c.description.isEmpty()) {
            EXPECT_EQ(answer["error"]["description"].toString(), c.description);
        }
    }
    // After every bad line, the same connection still answers a normal request.
    raw.write("{\"id\":10,\"op\":\"hello\"}\n");
    EXPECT_EQ(rawAnswer()["result"].toObject()["protocol"].toInt(), hosts::qgis::kProtocolVersion);
    // The host's own connection is untouched.
    EXPECT_EQ(host->rotation(), 0);
}

TEST_F(QgisProtocolTest, AnOversizeLineIsRefusedAndItsConnectionClosed) {
    startQgis();
    connectRaw();
    // One line a little longer than the limit, without its end.
    raw.write(QByteArray(hosts::qgis::kMaxLine + 1024 * 1024, 'x'));
    // The line has no newline, so the error can only come from its size, not from parsing it.
    const QJsonObject answer = rawAnswer();
    EXPECT_EQ(answer["error"]["number"].toInt(), 7);
    EXPECT_EQ(answer["error"]["description"].toString(), "Request too large");
    // The plugin may already have closed the socket when the answer is read, so the test waits for
    // the disconnect only while the socket is still connected.
    if (raw.state() == QLocalSocket::ConnectedState) {
        EXPECT_TRUE(raw.waitForDisconnected(10000));
    }
    // Only the raw connection is dropped; the host's own connection still works.
    EXPECT_TRUE(host->hasDocument());
}

TEST_F(QgisProtocolTest, BadAnswersBecomeErrorsAndStaleOnesAreSkipped) {
    startQgis();
    // testAnswerNext has the driver send the given text in place of its next answer, with {id}
    // standing for the id of that request.
    const auto answerNext = [&](const char* text) {
        ask("testAnswerNext", {{"text", QString::fromUtf8(text)}});
    };
    // Three malformed results, each of which the host must reject with kInvalidCall: an extent
    // holding a string, a graphic of an unknown kind, and a point with three numbers.
    answerNext(R"({"id":{id},"result":[1,2,"x",4]})");
    EXPECT_EQ(errorOf([&] { host->extent(); }), errors::kInvalidCall);
    answerNext(R"({"id":{id},"result":{"kind":"Bogus","geometry":{"type":1,"parts":[]}}})");
    EXPECT_EQ(errorOf([&] { host->graphic(1); }), errors::kInvalidCall);
    answerNext(R"({"id":{id},"result":{"type":3,"parts":[[[0,0],[1,1,1]]]}})");
    EXPECT_EQ(errorOf([&] {
                  host->generalize(hosts::MapGeometry::point({0, 0}), 1);
              }),
              errors::kInvalidCall);
    // An answer to an earlier call is passed over.
    answerNext("{\"id\":999,\"result\":12}\n{\"id\":{id},\"result\":45}");
    // The answer with id 999 matches no pending call, so it is skipped, and the rotation comes
    // from the next line's 45.
    EXPECT_EQ(host->rotation(), 45);
    EXPECT_TRUE(host->channel().isOpen());

    // A line that is not JSON ends the connection; the next check finds
    // QGIS again.
    answerNext("<html>");
    // Text that is not JSON closes the channel and the call fails with kHostUnavailable. present()
    // then reconnects, and the driver's normal answer gives rotation 0.
    EXPECT_EQ(errorOf([&] { host->rotation(); }), errors::kHostUnavailable);
    EXPECT_FALSE(host->channel().isOpen());
    EXPECT_TRUE(host->present());
    EXPECT_EQ(host->rotation(), 0);
}

TEST_F(QgisProtocolTest, ErrorsOfTheMapKeepTheirNumbers) {
    startQgis();
    // Each failure on the map side comes back with its own error number rather than as
    // kHostUnavailable, and the connection stays usable afterwards.
    EXPECT_EQ(errorOf([&] { host->graphic(99); }), errors::kNotFound);
    EXPECT_EQ(errorOf([&] { host->addGraphic("no such layer", {}); }), errors::kNotFound);
    EXPECT_EQ(errorOf([&] {
                  host->openFeatureClass(
                      {hosts::WorkspaceKind::ShapefileFolder, scratchPath(""), "missing.shp"});
              }),
              errors::kWorkspace);
    // A spatial reference of kind Unknown gives projection nothing to work from.
    hosts::SpatialReference nowhere;
    nowhere.kind = hosts::SpatialReferenceKind::Unknown;
    EXPECT_EQ(
        errorOf([&] {
            host->project(hosts::MapGeometry::point({1, 2}), nowhere, host->geographicWgs84());
        }),
        errors::kProjection);
    EXPECT_TRUE(host->present());
}

TEST_F(QgisProtocolTest, QgisGoneMidCallIsNotPresentWithinTwoSeconds) {
    startQgis();
    QElapsedTimer clock;
    clock.start();
    // testExit makes QGIS quit while the call is waiting; the closed socket must end the call
    // within the two-second bound.
    EXPECT_EQ(errorOf([&] { host->channel().call("testExit"); }), errors::kHostUnavailable);
    EXPECT_FALSE(host->channel().isOpen());
    EXPECT_FALSE(host->present());
    EXPECT_LT(clock.elapsed(), 2000);
    // The bridge reports the failure in its own form and carries on.
    EXPECT_FALSE(bridge->RT_SendPoint({}));
}

TEST_F(QgisProtocolTest, ASilentQgisRunsOutOfTimeAndIsFoundAgainLater) {
    startQgis();
    // A 300 ms limit on Short waits ends the one-second sleep call early, and the call that timed
    // out leaves the channel closed.
    host->channel().setWaitLimit(hosts::QgisChannel::Wait::Short, 300);
    EXPECT_EQ(errorOf([&] {
                  host->channel().call("testSleep", {{"seconds", 1.0}});
              }),
              errors::kHostUnavailable);
    EXPECT_FALSE(host->channel().isOpen());
    // Once QGIS answers again, the next check finds it.
    host->channel().setWaitLimit(hosts::QgisChannel::Wait::Short, 5000);
    EXPECT_TRUE(host->present());
    EXPECT_TRUE(host->hasDocument());
}

TEST_F(QgisProtocolTest, NoPluginOrAnotherProtocolIsNotPresent) {
    // No server listens on this name, so the host is absent and calls fail with kHostUnavailable.
    hosts::QgisHost nobody(socket + QStringLiteral("-none"));
    EXPECT_FALSE(nobody.present());
    EXPECT_EQ(errorOf([&] { nobody.extent(); }), errors::kHostUnavailable);
    startQgis();
    // The driver now announces a protocol one above the program's, and a host that sees this
    // version reports itself as not present.
    ask("testProtocol", {{"version", hosts::qgis::kProtocolVersion + 1}});
    hosts::QgisHost newer(socket);
    EXPECT_FALSE(newer.present());
}

} // namespace
} // namespace trekora::test
