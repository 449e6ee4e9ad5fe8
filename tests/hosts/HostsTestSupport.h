/*
 * Test doubles for the hosts bridges. RecordingChannel stands in for the channel to the partners
 * and writes each outgoing message as a text line into `sent`. RecordingHost stands in for the
 * application: it has a real GpsTable behind an IoContext, and public fields that either record
 * commands, transfers and layer lists or preset the answers given. Tests set presence, results and
 * answers on these fields, run bridge code, then compare what was recorded. fillTable prepares a
 * table of one record type from semicolon-separated rows.
 */
#pragma once

#include "hosts/BridgeHost.h"
#include "hosts/PartnerChannel.h"
#include "io/FieldMapping.h"
#include "io/IoContext.h"
#include "support/TestEnvironment.h"
#include "table/FieldSettings.h"
#include "table/GpsTable.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <map>

namespace trekora::test {

// A partner channel that records what the bridges send.
class RecordingChannel : public hosts::PartnerChannel {
public:
    // std::map::operator[] inserts false for a partner missing from the map, so an unlisted
    // partner counts as absent.
    bool present(hosts::Partner partner) override { return presentPartners[partner]; }
    // Records the command, counts it if posted, lets a test react through onExecute, and returns
    // success only while the arcview partner is present.
    bool execute(const QString& command, hosts::Delivery delivery) override {
        sent << QStringLiteral("arcview: ") + command;
        posted += delivery == hosts::Delivery::Posted;
        if (onExecute)
            onExecute(command);
        return presentPartners[hosts::Partner::ArcView];
    }
    // Landview pokes are recorded with their item name, which landviewTexts() filters on.
    bool poke(const QString& item, const QString& text, hosts::Delivery delivery) override {
        sent << QStringLiteral("landview[%1]: %2").arg(item, text);
        posted += delivery == hosts::Delivery::Posted;
        return presentPartners[hosts::Partner::Landview];
    }
    bool addLayer(const QString& path, qint16 flags) override {
        sent << QStringLiteral("arcexplorer: %1,%2").arg(path).arg(flags);
        return presentPartners[hosts::Partner::ArcExplorer];
    }
    // The texts poked into Landview's item, in order.
    QStringList landviewTexts() const {
        // Keeps only pokes to the FromGarminText item and strips the prefix;
        // "landview[FromGarminText]: TCL0" gives "TCL0".
        QStringList texts;
        const QString prefix = QStringLiteral("landview[FromGarminText]: ");
        for (const QString& line : sent)
            if (line.startsWith(prefix))
                texts << line.mid(prefix.size());
        return texts;
    }

    std::map<hosts::Partner, bool> presentPartners{{hosts::Partner::ArcView, true},
                                                   {hosts::Partner::Landview, true},
                                                   {hosts::Partner::ArcExplorer, true}};
    QStringList sent;
    int posted = 0; // how many of them were sent without waiting
    // Called after the command is recorded and before execute() returns; skipped when empty.
    std::function<void(const QString&)> onExecute;
};

// The application side of the bridges: a table, boxes through the scripted
// channel, and a record of the commands run.
class RecordingHost : public hosts::BridgeHost {
public:
    IoContext& io() override { return m_io; }
    void setMessage(const QString& text) override { status = text; }
    // Message boxes go through userInteraction(), so the test's scripted answers decide them.
    Answer tell(const QString& text, const QString& title, Buttons buttons, Icon icon) override {
        return userInteraction().message(text, title, buttons, icon);
    }
    void setBusy(bool) override {}
    void tableChanged() override {}
    // All commands are enabled or disabled together by downloadsEnabled.
    bool commandEnabled(hosts::HostCommand) override { return downloadsEnabled; }
    void runCommand(hosts::HostCommand command) override { commands.push_back(command); }
    // Each transfer is recorded as one '|'-joined line, e.g. "download|waypoint|point|w.shp|code",
    // and answers with transferResult.
    bool quietDownload(const QString& type, const QString& shape, const QString& file,
                       const QString& code) override {
        transfers << QStringList{QStringLiteral("download"), type, shape, file, code}.join('|');
        return transferResult;
    }
    bool quietUpload(const QString& type, const QString& file, const QString& code) override {
        transfers << QStringList{QStringLiteral("upload"), type, file, code}.join('|');
        return transferResult;
    }
    void setMinimizeMode() override { minimized = true; }
    QString productDescription() override { return QStringLiteral("eTrex Legend"); }
    hosts::PositionCaptions currentPosition() override { return position; }
    void setStaysOnTop(bool) override {}
    void setMainWindowVisible(bool) override {}
    // Records each list offered and returns the preset answer, which is nullopt unless a test sets
    // it.
    std::optional<int> chooseLayer(const QStringList& names) override {
        layerLists << names;
        return layerAnswer;
    }
    // Checks the condition once, without waiting. It returns Done if the condition already holds,
    // otherwise Cancelled or TimedOut depending on waitCancelled.
    hosts::WaitEnd waitFor(const std::function<bool()>& done, int, const QString&) override {
        if (done())
            return hosts::WaitEnd::Done;
        return waitCancelled ? hosts::WaitEnd::Cancelled : hosts::WaitEnd::TimedOut;
    }
    void letEventsRun() override {}

    HeadlessTableHost tableHost;
    GpsTable table{tableHost};
    AcceptingFieldChooser chooser;
    QString status;
    std::vector<hosts::HostCommand> commands;
    QStringList transfers;
    bool transferResult = true;
    bool downloadsEnabled = true;
    bool minimized = false;
    bool waitCancelled = false;
    hosts::PositionCaptions position;
    QList<QStringList> layerLists;
    std::optional<int> layerAnswer;

private:
    // Declared after table and chooser, so those are built first and the references passed to
    // IoContext are valid. The second callback creates an empty .prj file beside the given base
    // name.
    IoContext m_io{table,
                   chooser,
                   [](bool) { return true; },
                   [](const QString& base, bool) {
                       QFile prj(base + QStringLiteral(".prj"));
                       prj.open(QIODevice::WriteOnly);
                   },
                   {}};
};

// A table of one record type; each row lists its values in the type's
// field order, separated by ";" ("WAYPOINT;A;45;-93;0;0;comment").
inline void fillTable(GpsTable& table, const QString& recordType, const QStringList& rows) {
    // Field settings are cleared before the table is reset and typed. Every row must be accepted
    // by AddRecord.
    FieldSettings::SetFieldSettings({});
    table.setCurrentRecordType(recordType);
    table.ResetTable();
    table.SetTableType(recordType);
    for (const QString& row : rows)
        ASSERT_TRUE(table.AddRecord(row));
}

} // namespace trekora::test
