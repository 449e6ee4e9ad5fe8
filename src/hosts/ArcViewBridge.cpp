/*
 * Drives ArcView from the program: Arcview_SendData saves the table into the exchange folder and
 * runs ArcView's receive script on it, while Arcview_GetData asks ArcView's script to write the
 * exchange shapefile and waits for the .done or .error flag file beside it before loading it.
 * Presence on the channel is checked again after the save, since ArcView may go away while the
 * program works.
 */
#include "hosts/ArcViewBridge.h"

#include "hosts/ArcViewTexts.h"
#include "hosts/PartnerSave.h"
#include "io/FileImport.h"

#include <QFile>

namespace trekora::hosts {

namespace {

const QString kNotFoundTitle = QStringLiteral("ArcView Not Found");
const QString kNotFoundText =
    QStringLiteral("ArcView not found.  To use Arcview functionality make ") + QLatin1Char('\n') +
    QStringLiteral("sure Arcview is open and the Garmin extension is loaded");
const QString kReadError = QStringLiteral("Error Reading Arcview Data");

} // namespace

ArcViewBridge::ArcViewBridge(PartnerChannel& channel, BridgeHost& host, QString exchangePath,
                             QString exchangeFolder)
    : m_channel(channel), m_host(host), m_exchangePath(std::move(exchangePath)),
      m_exchangeFolder(std::move(exchangeFolder)) {}

bool ArcViewBridge::Arcview_Exists(bool showMessage) {
    if (m_channel.present(Partner::ArcView))
        return true;
    if (showMessage)
        m_host.tell(kNotFoundText, kNotFoundTitle);
    return false;
}

bool ArcViewBridge::execute(const QString& command, Delivery delivery) {
    return m_channel.execute(command, delivery);
}

void ArcViewBridge::Arcview_SendData(const QString& fileType) {
    if (!Arcview_Exists(true))
        return;
    const QString path = saveTableForPartner(m_host, fileType, m_exchangeFolder);
    if (path.isEmpty())
        return;
    m_host.setStaysOnTop(false);
    // Checked again: ArcView may have closed during the save.
    if (!Arcview_Exists(true))
        return;
    if (execute(arcview::receiveGarminFile(path, fileType)))
        m_host.setMessage(QStringLiteral("Sent information to ArcView"));
}

void ArcViewBridge::Arcview_GetData(const QString& kind) {
    const QString done = m_exchangePath + QStringLiteral(".done");
    const QString failed = m_exchangePath + QStringLiteral(".error");
    // Stale flags from an earlier request are removed first, otherwise the wait would end at once
    // on an old answer.
    QFile::remove(failed);
    QFile::remove(done);
    if (!Arcview_Exists(true)) {
        // Without ArcView, only a shapefile request offers the file loader instead.
        if (kind.toLower() == QLatin1String("shapefile") &&
            m_host.tell(QStringLiteral("Would you like to load data from a file?"), QString(),
                        Buttons::YesNo, Icon::Question) == Answer::Yes)
            m_host.runCommand(HostCommand::LoadFromFile);
        return;
    }
    m_host.setMessage(QStringLiteral("Retrieving Data"));
    const QString description = m_host.productDescription();
    m_host.setStaysOnTop(false);
    if (!execute(arcview::datatoGarmin(kind, description, m_exchangePath)))
        return;
    // ArcView answers with one of the two flag files; it may also never
    // answer, so the wait is bounded and the user may give it up.
    const WaitEnd end =
        m_host.waitFor([&] { return QFile::exists(done) || QFile::exists(failed); },
                       m_answerTimeoutMs, QStringLiteral("Waiting for ArcView's data"));
    // The flags are read again rather than trusting the WaitEnd, so a flag that appeared as the
    // wait timed out or was cancelled still counts.
    if (QFile::exists(done)) {
        QFile::remove(done);
        m_host.setStaysOnTop(true);
        loadExchangeShapefile();
        return;
    }
    if (QFile::exists(failed)) {
        QFile::remove(failed);
        return;
    }
    // No flag: the status line is cleared, and only a timeout is reported; a cancelled wait stays
    // silent.
    m_host.setMessage(QString());
    if (end == WaitEnd::TimedOut)
        m_host.tell(kReadError, QString());
}

void ArcViewBridge::loadExchangeShapefile() {
    const bool loaded = Open_Shapefile(m_host.io(), m_exchangePath);
    // tableChanged runs whether or not loading succeeded, and busy is cleared last in both cases.
    m_host.tableChanged();
    if (!loaded)
        m_host.tell(kReadError, QString());
    m_host.setBusy(false);
}

} // namespace trekora::hosts
