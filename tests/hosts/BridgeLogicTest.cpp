/*
 * Drives the desktop bridges against a recording channel and a recording host, then checks what
 * comes out. Each test feeds partner text through the dispatcher's FromDDE_Change or calls the
 * Landview and ArcView bridges directly. It then checks the host commands and transfers, the texts
 * sent to partners, the files written to a scratch exchange folder, and the messages shown. SetUp
 * builds the bridges from the channel, the host and that folder, with trekora.shp in it as the
 * ArcView exchange file, so every file a bridge writes lands there.
 */
#include "HostsTestSupport.h"
#include "hosts/ArcViewBridge.h"
#include "hosts/DesktopBridges.h"
#include "shapes/CPart.h"
#include "shapes/CPolyLine.h"
#include "shapes/CPolygon.h"
#include "shapes/CShapeFile.h"

#include <QFileInfo>

namespace trekora::test {
namespace {

using hosts::HostCommand;

class BridgeLogicTest : public TestEnvironment {
protected:
    void SetUp() override {
        TestEnvironment::SetUp();
        folder = scratchPath("exchange");
        ASSERT_TRUE(QDir().mkpath(folder));
        bridges =
            std::make_unique<hosts::DesktopBridges>(channel, host, folder, folder + "/trekora.shp");
    }
    void command(const QString& text) { bridges->dispatcher().FromDDE_Change(text); }
    QString file(const QString& name) const { return folder + '/' + name; }
    // The selection runs from row first, column 1 to row last, last column. UpdateSelection is
    // called after both so the table takes in the new extent.
    void selectRows(int first, int last) {
        DataGrid& grid = host.table.grid();
        grid.setCurrent(first, 1);
        grid.setSelection(last, grid.cols() - 1);
        host.table.UpdateSelection();
    }

    RecordingChannel channel;
    RecordingHost host;
    QString folder;
    std::unique_ptr<hosts::DesktopBridges> bridges;
};

TEST_F(BridgeLogicTest, DispatcherRunsEachCommandAndAnswersFailures) {
    struct Case {
        const char* text;
        bool transferResult;
        std::vector<HostCommand> commands;
        const char* transfers;
        const char* pokes;
    };
    // Verbs match in any case. A failed transfer answers Landview with "RESPONSE,False"; a good
    // one sends nothing. Unknown commands do nothing, and LVT asks for a track download and sends
    // "LLS1". In the UPLOAD case the empty field is dropped, so the file name moves up into the
    // third and fourth places.
    const Case cases[] = {
        {"dOwNlOaD,waypoint,point,C:\\x.shp",
         false,
         {},
         "download|waypoint|point|C:\\x.shp|C:\\x.shp",
         "RESPONSE,False"},
        {"dOwNlOaD,waypoint,point,C:\\x.shp",
         true,
         {},
         "download|waypoint|point|C:\\x.shp|C:\\x.shp",
         ""},
        // The empty field vanishes: the file name is also the projection code.
        {"UPLOAD,track,,C:\\t.txt",
         false,
         {},
         "upload|track|C:\\t.txt|C:\\t.txt",
         "RESPONSE,False"},
        {"ab", false, {}, "", ""},
        {"xyz,1", false, {}, "", ""},
        {"end", false, {HostCommand::Exit}, "", ""},
        {"SRT", false, {HostCommand::StartRealTime}, "", ""},
        {"ERT", false, {HostCommand::StopRealTime}, "", ""},
        {"LVT", false, {HostCommand::TrackDownload}, "", "LLS1"},
    };
    for (const Case& c : cases) {
        // Host and channel keep adding up across the loop, so each case starts from empty records.
        host.commands.clear();
        host.transfers.clear();
        channel.sent.clear();
        host.transferResult = c.transferResult;
        command(QString::fromUtf8(c.text));
        EXPECT_EQ(host.commands, c.commands) << c.text;
        EXPECT_EQ(host.transfers.join(';'), QString::fromUtf8(c.transfers)) << c.text;
        EXPECT_EQ(channel.landviewTexts().join(';'), QString::fromUtf8(c.pokes)) << c.text;
    }
    // Checked once after all cases: some command among them minimized the host.
    EXPECT_TRUE(host.minimized);
}

// A hung partner must not hold up tracking; requests wait for their answer.
TEST_F(BridgeLogicTest, LiveStreamIsPostedRequestsAreConfirmed) {
    // These three calls are posted, counted by channel.posted, instead of waiting for a reply.
    bridges->landviewSendPosition("-93.5,45.5,1,2,3");
    bridges->arcviewExecute("av.run(\"GPS.ReceiveGarminSentence\",{-93.5,45.5,1,2,3})");
    bridges->landviewStop();
    EXPECT_EQ(channel.posted, 3);
    // Loading the user list and answering RGS wait for their reply, so the posted count stays 3.
    // Numbered requests raise the message number before sending (SUL1, then TCL2). The live
    // position used the current number, 0, without raising it.
    bridges->landview().loadUserList();
    command("RGS");
    EXPECT_EQ(channel.posted, 3);
    EXPECT_EQ(channel.landviewTexts(),
              QStringList({"TCL0,-93.5,45.5,1,2,3", "RTC", "SUL1", "TCL2,,,80,,0,false"}));
}

// With Landview absent the download is still attempted, but its failure is not answered and
// nothing at all is sent.
TEST_F(BridgeLogicTest, NoResponseWhenLandviewIsGone) {
    channel.presentPartners[hosts::Partner::Landview] = false;
    host.transferResult = false;
    command("DOWNLOAD,track,line,/nowhere/t.shp");
    EXPECT_EQ(host.transfers.size(), 1);
    EXPECT_TRUE(channel.sent.isEmpty());
}

TEST_F(BridgeLogicTest, DownloadToLayerOnlyWhenTheDownloadIsOffered) {
    host.downloadsEnabled = false;
    command("LVW");
    EXPECT_TRUE(host.commands.empty());
    EXPECT_TRUE(channel.sent.isEmpty());
}

// The coordinates pass through as the host's strings, longitude first. The height 32.808 goes out
// as 10, converted from feet to metres. Each RGS raises the number, giving TCL1 then TCL2.
TEST_F(BridgeLogicTest, CurrentPositionInMetresLongitudeFirst) {
    host.position = {"-93.26370000", "44.97799000", "32.808", true};
    command("RGS");
    command("RGS");
    EXPECT_EQ(channel.landviewTexts(),
              QStringList({"TCL1,-93.26370000,44.97799000,80,10,0,false",
                           "TCL2,-93.26370000,44.97799000,80,10,0,false"}));
}

// Three outcomes in turn: an empty table lacks the lat/long fields, and two selected rows are
// refused. One selected row sends TCL1 with that row's latitude then longitude (46,-94), the
// opposite order to RGS.
TEST_F(BridgeLogicTest, CurrentLocationNeedsOneRowAndCoordinates) {
    bridges->landview().saveCurrentLocation();
    EXPECT_EQ(ui.messages().value(0), "Could not find proper fields (lat,long)");
    fillTable(host.table, RecordType::Waypoint,
              {"WAYPOINT;A;45.5;-93.25;0;0", "WAYPOINT;B;46;-94;0;0"});
    selectRows(1, 2);
    bridges->landview().saveCurrentLocation();
    EXPECT_EQ(ui.messages().value(1), "You must have one record in the table selected");
    selectRows(2, 2);
    bridges->landview().saveCurrentLocation();
    EXPECT_EQ(channel.landviewTexts(), QStringList({"TCL1,46,-94"}));
}

// The file's fields are padded to 10, 10, 20 and 9 characters, ending in CRLF. Examples: the
// latitude 45.123456789 is cut to ten characters (45.1234567), and the comma in "A,B" becomes "_".
// An empty last field takes the row number (2, 3). The DUL message follows the file.
TEST_F(BridgeLogicTest, UserListFileThenItsMessage) {
    fillTable(host.table, RecordType::Waypoint,
              {"WAYPOINT;A,B;45.123456789;-93.25;0;0;first", "WAYPOINT;C;46;-94;0;0;",
               "WAYPOINT;D;47;-95;0;0;"});
    bridges->landview().saveUserList();
    QFile list(file("GarminTempFile.txt"));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    EXPECT_EQ(list.readAll(), "45.1234567,-93.25    ,A_B                 ,first    \r\n"
                              "46        ,-94       ,C                   ,2        \r\n"
                              "47        ,-95       ,D                   ,3        \r\n");
    EXPECT_EQ(channel.landviewTexts(), QStringList({"DUL,DoUserList1"}));

    // An emptied table of the same type saves nothing and only shows a message.
    host.table.ResetTable();
    host.table.SetTableType(RecordType::Waypoint);
    bridges->landview().saveUserList();
    EXPECT_EQ(ui.messages().value(0), "No records - Did Not Save to Landview User List");
}

TEST_F(BridgeLogicTest, LoadRequestsEmptyTheTableOrSayLandviewIsUnreachable) {
    // Loading empties the host table before SUL1 is sent. With Landview gone, the coordinate
    // request shows a communication error but still raises the message number.
    bridges->landview().loadUserList();
    EXPECT_EQ(host.commands, std::vector<HostCommand>{HostCommand::EmptyTable});
    EXPECT_EQ(channel.landviewTexts(), QStringList({"SUL1"}));
    channel.presentPartners[hosts::Partner::Landview] = false;
    bridges->landview().loadCurrentLocation();
    EXPECT_EQ(ui.messages(),
              QStringList({"Error Trying to Communicate Coordinates with Landview"}));
    EXPECT_EQ(ui.records().value(0).title, "Communication Error");
    // The number still grew: it only ever grows.
    EXPECT_EQ(bridges->landview().messageNumber(), 2);
}

// Reads back the measure-tool shapefile: the point count of each record.
std::vector<int> pointCounts(const QString& path) {
    // Records are numbered 1 to Count(). Polylines and polygons sum the points of all their parts;
    // any other shape counts 0.
    CShapeFile file;
    file.SetFileSpec(CFileName(path), 0);
    std::vector<int> counts;
    for (int i = 1; i <= file.Count(); ++i) {
        const IShapePtr shape = file.Item(i);
        int points = 0;
        if (auto* line = dynamic_cast<CPolyLine*>(shape.get()))
            for (const auto& part : line->NewEnum())
                points += part->Count();
        if (auto* polygon = dynamic_cast<CPolygon*>(shape.get()))
            for (const auto& part : polygon->NewEnum())
                points += part->Count();
        counts.push_back(points);
    }
    return counts;
}

TEST_F(BridgeLogicTest, MeasureToolShapesAndTheirTable) {
    struct Case {
        const char* shape;
        QStringList rows;
        std::vector<int> points;
        bool warned;
    };
    // Three track points make a polygon of 4 points, because the ring closes back on its first
    // point. Two points make no polygon, which warns and leaves an empty file. For lines, a true
    // new_seg starts a segment: a,b form one line, c alone gives none, and d,e form another,
    // giving {2,2}.
    const Case cases[] = {
        {"Polygon",
         {"TRACK;a;45;-93;0;0;true", "TRACK;b;45.1;-93;0;0;false", "TRACK;c;45.1;-93.1;0;0;false"},
         {4},
         false},
        {"Polygon", {"TRACK;a;45;-93;0;0;true", "TRACK;b;45.1;-93;0;0;false"}, {}, true},
        // A new segment starts a new line; a one-point segment gives none.
        {"Line",
         {"TRACK;a;45;-93;0;0;true", "TRACK;b;45.1;-93;0;0;false", "TRACK;c;45.2;-93;0;0;true",
          "TRACK;d;45.3;-93;0;0;true", "TRACK;e;45.4;-93;0;0;false"},
         {2, 2},
         false},
    };
    // n follows the message number, which each SMT raises, so the replies are SMT1, SMT2 and SMT3,
    // each naming the dbf.
    int n = 0;
    for (const Case& c : cases) {
        ui.clear();
        channel.sent.clear();
        fillTable(host.table, RecordType::Track, c.rows);
        command(QStringLiteral("SMT,%1,1").arg(QString::fromLatin1(c.shape)));
        ++n;
        const QString shp = file("TmpShapeFile1.shp");
        EXPECT_EQ(channel.landviewTexts(),
                  QStringList({QStringLiteral("SMT%1,").arg(n) + file("TmpShapeFile1.dbf")}));
        EXPECT_EQ(pointCounts(shp), c.points) << c.shape << " " << c.rows.size();
        EXPECT_EQ(ui.messages().contains("No valid shapes created in shapefile"), c.warned);
        QFile dbf(file("TmpShapeFile1.dbf"));
        ASSERT_TRUE(dbf.open(QIODevice::ReadOnly));
        // A dBASE header keeps its 32-bit little-endian record count from byte 4. The low byte
        // suffices for these counts and must equal the number of shapes written.
        EXPECT_EQ(quint8(dbf.read(8).at(4)), c.points.size());
    }
}

TEST_F(BridgeLogicTest, MeasureToolRefusals) {
    // Row b's latitude "x" is not a number.
    fillTable(host.table, RecordType::Waypoint, {"WAYPOINT;a;45;-93;0;0", "WAYPOINT;b;x;-93;0;0"});
    command("SMT,line,1");
    EXPECT_EQ(ui.messages().value(0), "Could not find proper field (new_seg)");
    // A coordinate that is not a number is a run-time error: no reply.
    command("SMT,Line,1");
    EXPECT_EQ(ui.records().value(1).title, "Error");
    EXPECT_TRUE(ui.messages().value(1).startsWith("Error # 13 was generated by"));
    EXPECT_TRUE(channel.sent.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(file("TmpShapeFile1.shp")));
}

TEST_F(BridgeLogicTest, LayerChoiceRepliesAndLoads) {
    const QString layer = file("roads.shp");
    // An empty roads.shp is enough for the existence check. The list file pairs each layer name
    // with its path after a first line.
    QFile(layer).open(QIODevice::WriteOnly);
    QFile list(file("GarminTempLayerFile.txt"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write(QStringLiteral("2\r\nRoads,%1\r\nOld,C:\\gis\\old.shp\r\nNotes,notes.txt\r\n")
                   .arg(layer)
                   .toUtf8());
    list.close();

    struct Case {
        const char* text;
        std::optional<int> choice;
        std::optional<Answer> answer;
        const char* poke;
        const char* message;
    };
    // SOP with choice 0 asks a question: Yes appends the layer (APL0) and Cancel sends DONE0. No
    // choice sends nothing. ROP reports a missing path, and refuses a layer that is not a
    // shapefile.
    const Case cases[] = {
        {"SOP", 0, Answer::Yes, "APL0,%1,0,Shape file appended to", nullptr},
        {"SOP", 0, Answer::Cancel, "DONE0", nullptr},
        {"SOP", std::nullopt, std::nullopt, nullptr, nullptr},
        {"ROP", 1, std::nullopt, nullptr, "File not found: C:\\gis\\old.shp"},
        {"ROP", 2, std::nullopt, nullptr,
         "Sorry, cannot load this layer. Only works for shapefiles."},
    };
    for (const Case& c : cases) {
        ui.clear();
        channel.sent.clear();
        host.layerAnswer = c.choice;
        if (c.answer)
            ui.answerMessage(*c.answer);
        command(QString::fromLatin1(c.text));
        // The host is offered the three names in file order every time, whatever is chosen
        // afterwards.
        EXPECT_EQ(host.layerLists.last(), QStringList({"Roads", "Old", "Notes"}));
        EXPECT_EQ(channel.landviewTexts().join(';'),
                  QString::fromLatin1(c.poke).replace("%1", layer))
            << c.text;
        if (c.message) {
            EXPECT_EQ(ui.messages().last(), QString::fromLatin1(c.message));
        }
    }
}

TEST_F(BridgeLogicTest, ArcViewDataRequestEndsByFlagTimeOrCancel) {
    const QString exchange = folder + "/trekora.shp";
    struct Case {
        const char* flag; // the file ArcView writes, or none
        bool cancelled;
        const char* message;
    };
    // Arcview_GetData sends the av.run, then waits. A ".error" flag from ArcView ends the wait
    // without a message. With no flag the wait ends in "Error Reading Arcview Data", and a
    // cancelled wait ends silently. The flag is gone afterwards in every case.
    const Case cases[] = {
        {".error", false, nullptr},
        {nullptr, false, "Error Reading Arcview Data"},
        {nullptr, true, nullptr},
    };
    for (const Case& c : cases) {
        ui.clear();
        channel.sent.clear();
        host.waitCancelled = c.cancelled;
        // The flag file is written the moment the command goes out, as ArcView would write it.
        channel.onExecute = [&](const QString&) {
            if (c.flag)
                QFile(exchange + c.flag).open(QIODevice::WriteOnly);
        };
        bridges->arcView().Arcview_GetData("Shapefile");
        EXPECT_EQ(channel.sent, QStringList({QStringLiteral("arcview: av.run(\"GPS.DatatoGarmin\","
                                                            "{\"Shapefile\",\"eTrex Legend\",\"") +
                                             exchange + "\"})"}));
        EXPECT_EQ(ui.messages(), c.message ? QStringList{c.message} : QStringList{});
        EXPECT_FALSE(QFileInfo::exists(exchange + ".error"));
    }
}

TEST_F(BridgeLogicTest, MissingArcViewOffersAFile) {
    // With ArcView absent the bridge shows "ArcView Not Found" and then offers a file. Answering
    // Yes asks the host to load from a file, and nothing reaches the channel.
    channel.presentPartners[hosts::Partner::ArcView] = false;
    ui.answerMessage(Answer::Yes);
    bridges->arcView().Arcview_GetData("SHAPEFILE");
    EXPECT_EQ(ui.records().value(0).title, "ArcView Not Found");
    EXPECT_EQ(ui.messages().value(1), "Would you like to load data from a file?");
    EXPECT_EQ(host.commands, std::vector<HostCommand>{HostCommand::LoadFromFile});
    EXPECT_TRUE(channel.sent.isEmpty());
}

} // namespace
} // namespace trekora::test
