#pragma once

#include <QDBusAbstractAdaptor>
#include <QString>

namespace trekora::hostsim {

class HostSimulator;

// The three partners' faces on the bus; each hands what it receives to the
// simulator, which prints it and answers.
class ArcViewAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "net.trekora.ArcView")
public:
    ArcViewAdaptor(QObject* object, HostSimulator& simulator);
public slots:
    void Execute(const QString& text);

private:
    HostSimulator& m_simulator;
};

class LandviewAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "net.trekora.Landview")
public:
    LandviewAdaptor(QObject* object, HostSimulator& simulator);
public slots:
    void Poke(const QString& item, const QString& text);

private:
    HostSimulator& m_simulator;
};

class ArcExplorerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "net.trekora.ArcExplorer")
public:
    ArcExplorerAdaptor(QObject* object, HostSimulator& simulator);
public slots:
    void Add(const QString& path, qint16 flags);

private:
    HostSimulator& m_simulator;
};

} // namespace trekora::hostsim
