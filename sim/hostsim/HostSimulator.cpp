/*
 * Plays three partner programs on a D-Bus connection. start registers one object and service name
 * for each wanted role, and the adaptors on those objects hand each incoming call to
 * arcViewExecute, landviewPoke or arcExplorerAdd. Those print the message. For ArcView data
 * requests and Landview commands they also queue an answer with a zero-delay timer, so it runs
 * after the incoming call has returned. An answer is a file written at a requested path or in the
 * exchange folder, and for Landview a command poked back into the program afterwards. The exchange
 * folder comes from the options, or is fetched once from the program's property and then kept in
 * m_options. Lines read on standard input are poked the same way.
 */
#include "HostSimulator.h"

#include "PartnerAdaptors.h"
#include "hosts/BusNames.h"
#include "hosts/LandviewWords.h"
#include "shapes/CPoint.h"
#include "shapes/CShapeFile.h"
#include "shapes/DBase.h"
#include "shapes/ShapeError.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>
#include <unistd.h>

namespace trekora::hostsim {

namespace {

constexpr double kBaseLatitude = 44.97799;
constexpr double kBaseLongitude = -93.26370;
// Degrees added per point to both coordinates, so point i lies at base + i * 0.001; point 2, for
// example, has latitude 44.97999.
constexpr double kStep = 0.001;

const char kWgs84Prj[] =
    "GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,"
    "298.257223563]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]";

// The message's code: its first word without the message number.
QString codeOf(const QString& text) {
    // Works on a copy so the caller's text is never changed by the word lookup.
    QString copy = text;
    QString word = hosts::LV_GetTheWord(copy, 1);
    // Strips trailing digits: if the first word comes back as "scl12", it becomes "scl" and then
    // "SCL".
    while (!word.isEmpty() && word.back().isDigit())
        word.chop(1);
    return word.toUpper();
}

// Succeeds only when the file opens and every byte is written. With empty bytes the write returns
// 0, which matches, so this also creates the empty flag files used below.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

} // namespace

bool writeSampleShapefile(const QString& path, int count) {
    try {
        {
            CShapeFile file;
            file.SetFileSpec(CFileName(path), CShapeFile::CREATEIT, 1);
            for (int i = 0; i < count; ++i)
                file.Add(std::make_shared<CPoint>(kBaseLongitude + i * kStep,
                                                  kBaseLatitude + i * kStep));
            file.Flush();
        }
        QString base = path;
        // Drops the last four characters, which assumes a four-character extension:
        // "dir/layer.shp" gives "dir/layer", the base for the .dbf and .prj beside it.
        base.chop(4);
        const DBase::Handle dbf =
            DBase::CreateDBF(base + QStringLiteral(".dbf"),
                             {QStringLiteral("ident,C,20,0"), QStringLiteral("comment,C,40,0")});
        // Returning here leaves the shape file already written but without its table and .prj.
        if (dbf == DBase::kNoHandle)
            return false;
        for (int i = 0; i < count; ++i) {
            const std::int32_t record = DBase::AppendRecord(dbf);
            // Idents run AV1, AV2, … up to count.
            DBase::WriteField(dbf, QStringLiteral("ident"), record,
                              QStringLiteral("AV%1").arg(i + 1));
            DBase::WriteField(dbf, QStringLiteral("comment"), record,
                              QStringLiteral("from ArcView"));
        }
        // The .prj is written only if the table closed without error.
        return DBase::CloseDBF(dbf) && writeFile(base + QStringLiteral(".prj"), kWgs84Prj);
    } catch (const ShapeError&) {
        return false;
    }
}

HostSimulator::HostSimulator(SimOptions options, QObject* parent)
    : QObject(parent), m_options(std::move(options)), m_connection(QString()) {}

bool HostSimulator::start(QDBusConnection connection, QString* error) {
    // Kept even when not connected, since pokeProgram and withExchangeFolder send on m_connection.
    m_connection = connection;
    if (!connection.isConnected()) {
        *error = QStringLiteral("no session bus");
        return false;
    }
    struct Role {
        bool wanted;
        const char* service;
        const char* path;
        std::function<void(QObject*)> adaptor;
    };
    const Role roles[] = {
        {m_options.arcView, hosts::bus::kArcViewService, hosts::bus::kArcViewPath,
         [this](QObject* o) { new ArcViewAdaptor(o, *this); }},
        {m_options.landview, hosts::bus::kLandviewService, hosts::bus::kLandviewPath,
         [this](QObject* o) { new LandviewAdaptor(o, *this); }},
        {m_options.arcExplorer, hosts::bus::kArcExplorerService, hosts::bus::kArcExplorerPath,
         [this](QObject* o) { new ArcExplorerAdaptor(o, *this); }},
    };
    // A role stops the loop at its first failed registration. Roles registered before it stay on
    // the bus.
    for (const Role& role : roles) {
        if (!role.wanted)
            continue;
        // A fresh child object for each role carries that role's adaptor. ExportAdaptors publishes
        // the adaptor's slots at the role's path.
        auto* object = new QObject(this);
        role.adaptor(object);
        if (!connection.registerObject(QString::fromLatin1(role.path), object,
                                       QDBusConnection::ExportAdaptors) ||
            !connection.registerService(QString::fromLatin1(role.service))) {
            *error = QStringLiteral("the name %1 is taken").arg(QString::fromLatin1(role.service));
            return false;
        }
    }
    // Standard input is watched only after every name is registered.
    m_stdin = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
    connect(m_stdin, &QSocketNotifier::activated, this, &HostSimulator::readStandardInput);
    return true;
}

void HostSimulator::readStandardInput() {
    char buffer[4096];
    // fgets reads at most one line of up to 4095 characters. On end of input or an error the
    // notifier is disabled, because a descriptor at end of file keeps reporting itself readable.
    if (!std::fgets(buffer, sizeof buffer, stdin)) {
        m_stdin->setEnabled(false);
        return;
    }
    const QString line = QString::fromLocal8Bit(buffer).trimmed();
    if (!line.isEmpty())
        pokeProgram(line);
}

void HostSimulator::print(const QString& line) {
    std::fprintf(stdout, "%s\n", line.toLocal8Bit().constData());
    // Flushed per line so a process reading this output through a pipe sees each message at once.
    std::fflush(stdout);
}

void HostSimulator::arcViewExecute(const QString& text) {
    print(QStringLiteral("arcview: ") + text);
    if (text.contains(QLatin1String("\"GPS.DatatoGarmin\"")))
        QTimer::singleShot(0, this, [this, text] { answerDataRequest(text); });
}

void HostSimulator::answerDataRequest(const QString& text) {
    // av.run("GPS.DatatoGarmin",{"kind","description","path"})
    static const QRegularExpression quoted(QStringLiteral("\"([^\"]*)\""));
    QStringList values;
    // Collects every quoted string in order. For
    // av.run("GPS.DatatoGarmin",{"wpt","Points","/tmp/x"}) this gives four values, the command
    // name first, so the path is at index 3.
    for (auto it = quoted.globalMatch(text); it.hasNext();)
        values << it.next().captured(1);
    if (values.size() < 4)
        return;
    const QString path = values.at(3);
    switch (m_options.arcViewAnswer) {
    case SimOptions::ArcViewAnswer::Silent:
        return;
    case SimOptions::ArcViewAnswer::Error:
        writeFile(path + QStringLiteral(".error"), {});
        return;
    case SimOptions::ArcViewAnswer::Data:
        // The flag file is always written, as path plus ".done" when the three sample points were
        // written and path plus ".error" when they were not.
        writeFile(path + (writeSampleShapefile(path, 3) ? QStringLiteral(".done")
                                                        : QStringLiteral(".error")),
                  {});
        return;
    }
}

void HostSimulator::arcExplorerAdd(const QString& path, qint16 flags) {
    print(QStringLiteral("arcexplorer: %1,%2").arg(path).arg(flags));
}

void HostSimulator::landviewPoke(const QString& item, const QString& text) {
    if (item == QLatin1String(hosts::bus::kLandviewItem))
        print(QStringLiteral("landview: ") + text);
    else
        print(QStringLiteral("landview[%1]: %2").arg(item, text));
    // Only the main item gets an answer; other items are printed and nothing more.
    if (item == QLatin1String(hosts::bus::kLandviewItem))
        QTimer::singleShot(0, this, [this, text] { answerLandview(text); });
}

void HostSimulator::answerLandview(const QString& text) {
    const QString code = codeOf(text);
    struct Load {
        const char* request;
        const char* answer;
        int points;
    };
    // Each request code maps to the code poked back and to the number of points written first. For
    // example, SUL writes three points and then pokes LST.
    static const Load kLoads[] = {{"SCL", "TCL", 1}, {"SUL", "LST", 3}, {"SMS", "MEA", 4}};
    for (const Load& load : kLoads) {
        if (code != QLatin1String(load.request))
            continue;
        // The file is written before the answer is poked, so it is already in the folder when the
        // answer arrives.
        withExchangeFolder([this, load](const QString& folder) {
            writeTempFile(folder, load.points);
            pokeProgram(QString::fromLatin1(load.answer));
        });
        return;
    }
    if (code == QLatin1String("LLL") || code == QLatin1String("LLS")) {
        const QString answer =
            code == QLatin1String("LLL") ? QStringLiteral("ROP") : QStringLiteral("SOP");
        withExchangeFolder([this, answer](const QString& folder) {
            writeLayerFile(folder);
            pokeProgram(answer);
        });
    } else if (code == QLatin1String("APL")) {
        pokeProgram(QStringLiteral("APP"));
    } else if (code == QLatin1String("MEA")) {
        QString copy = text;
        // Echoes the second word of the MEA message inside an SMT command.
        pokeProgram(QStringLiteral("SMT,") + hosts::LV_GetTheWord(copy, 2) + QStringLiteral(",1"));
    }
}

void HostSimulator::pokeProgram(const QString& text) {
    QDBusMessage message =
        QDBusMessage::createMethodCall(QString::fromLatin1(hosts::bus::kTrekoraService),
                                       QString::fromLatin1(hosts::bus::kTrekoraPath),
                                       QString::fromLatin1(hosts::bus::kTrekoraService),
                                       QString::fromLatin1(hosts::bus::kTrekoraMethod));
    message.setArguments({QString::fromLatin1(hosts::bus::kCommandItem), text});
    // Not waited for: the program may be busy sending to us just now.
    m_connection.send(message);
}

void HostSimulator::withExchangeFolder(std::function<void(const QString&)> then) {
    // A folder given in the options, or one fetched earlier, is used right away without a bus
    // call.
    if (!m_options.exchangeFolder.isEmpty()) {
        then(m_options.exchangeFolder);
        return;
    }
    QDBusMessage message = QDBusMessage::createMethodCall(
        QString::fromLatin1(hosts::bus::kTrekoraService),
        QString::fromLatin1(hosts::bus::kTrekoraPath),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    message.setArguments({QString::fromLatin1(hosts::bus::kTrekoraService),
                          QString::fromLatin1(hosts::bus::kExchangeFolderProperty)});
    auto* watcher = new QDBusPendingCallWatcher(
        m_connection.asyncCall(message, hosts::bus::kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, then = std::move(then)](QDBusPendingCallWatcher* call) {
                // A failed Get prints the error and never calls then, so that answer is dropped.
                call->deleteLater();
                // Properties.Get answers with a variant, which is unwrapped to a string and cached
                // for later calls.
                const QDBusPendingReply<QDBusVariant> reply = *call;
                if (reply.isError()) {
                    print(QStringLiteral("hostsim: no exchange folder: ") +
                          reply.error().message());
                    return;
                }
                m_options.exchangeFolder = reply.value().variant().toString();
                then(m_options.exchangeFolder);
            });
}

void HostSimulator::writeTempFile(const QString& folder, int points) {
    // Lines end in CRLF. Coordinates have eight decimals, so the first row is
    // "LV1,44.97799000,-93.26370000,Landview point 1".
    QByteArray content = "ident,lat,long,comment\r\n";
    for (int i = 0; i < points; ++i)
        content += QStringLiteral("LV%1,%2,%3,Landview point %1\r\n")
                       .arg(i + 1)
                       .arg(kBaseLatitude + i * kStep, 0, 'f', 8)
                       .arg(kBaseLongitude + i * kStep, 0, 'f', 8)
                       .toLatin1();
    writeFile(QDir(folder).filePath(QStringLiteral("GarminTempFile.txt")), content);
}

void HostSimulator::writeLayerFile(const QString& folder) {
    QList<std::pair<QString, QString>> layers = m_options.layers;
    if (layers.isEmpty()) {
        const QString sample = QDir(folder).filePath(QStringLiteral("landview-layer.shp"));
        // An existing sample file is reused instead of being rewritten.
        if (!QFile::exists(sample))
            writeSampleShapefile(sample, 2);
        layers.append({QStringLiteral("Sample layer"), sample});
    }
    // The first line holds the layer count minus one: "0" for the single sample layer. Each line
    // after it is a quoted name and a quoted path.
    QByteArray content = QByteArray::number(layers.size() - 1) + "\r\n";
    for (const auto& [name, path] : layers)
        content += "\"" + name.toUtf8() + "\",\"" + path.toUtf8() + "\"\r\n";
    writeFile(QDir(folder).filePath(QStringLiteral("GarminTempLayerFile.txt")), content);
}

} // namespace trekora::hostsim
