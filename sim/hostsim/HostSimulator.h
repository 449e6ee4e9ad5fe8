#pragma once

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class QSocketNotifier;

namespace trekora::hostsim {

// What the simulator plays and how.
struct SimOptions {
    bool arcView = false;
    bool landview = false;
    bool arcExplorer = false;
    // How ArcView answers a data request: with data (".done"), with its error
    // flag (".error"), or not at all.
    enum class ArcViewAnswer { Data, Error, Silent };
    ArcViewAnswer arcViewAnswer = ArcViewAnswer::Data;
    // The layers Landview lists (name, path); one scratch layer by default.
    QList<std::pair<QString, QString>> layers;
    // The exchange folder; empty: asked of the program.
    QString exchangeFolder;
};

// Plays ArcView, Landview and ArcExplorer on the bus. Every message received
// is printed on standard output, one per line:
//   arcview: TEXT
//   landview: TEXT            (item FromGarminText; other items as landview[ITEM]: TEXT)
//   arcexplorer: PATH,FLAGS
// and answered the way the partner's scripts answer. Lines read on standard
// input are poked into the program's command item.
class HostSimulator : public QObject {
    Q_OBJECT
public:
    explicit HostSimulator(SimOptions options, QObject* parent = nullptr);

    // Takes the partners' names on `connection`; false (with a reason) when
    // a name is held by another program.
    bool start(QDBusConnection connection, QString* error);
    void readStandardInput();

    void arcViewExecute(const QString& text);
    void landviewPoke(const QString& item, const QString& text);
    void arcExplorerAdd(const QString& path, qint16 flags);

private:
    void print(const QString& line);
    void answerDataRequest(const QString& text);
    void answerLandview(const QString& text);
    void pokeProgram(const QString& text);
    void withExchangeFolder(std::function<void(const QString&)> then);
    void writeTempFile(const QString& folder, int points);
    void writeLayerFile(const QString& folder);

    SimOptions m_options;
    QDBusConnection m_connection;
    QSocketNotifier* m_stdin = nullptr;
};

// Writes `count` waypoints near Minneapolis as a point shapefile at `path`
// (with its table and a WGS 84 .prj); false when it could not be written.
bool writeSampleShapefile(const QString& path, int count);

} // namespace trekora::hostsim
