#pragma once

#include "gps/NmeaFilter.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QTimer>

namespace trekora {

class frmMain;
class frmImage;
class frmNMEAViewer;

// The receiver's two views and their main-window commands: the NMEA viewer
// ("View NMEA Strings"), which collects every sentence from its first one on,
// shown or not; and the screen-shot window ("Garmin Screen Shot"), which
// fetches the receiver's screen, by menu or on its timer.
class ReceiverViews : public QObject {
    Q_OBJECT
public:
    // Created by the main window as its child; the main window deletes it
    // first when it goes, so that the views go before what they use.
    explicit ReceiverViews(frmMain& window);
    ~ReceiverViews() override;
    // The views of a main window (null before its receiver exists).
    static ReceiverViews* of(const frmMain& window);

    // --- NMEA viewer ---
    // Feeding from the NMEA intake; creates the viewer on the first sentence.
    void feedSentence(const QString& sentence, nmea::Checksum checksum = nmea::Checksum::Good);
    void mnuViewNMEA_Click();
    frmNMEAViewer& nmeaViewer();
    // Null while the viewer is not loaded.
    frmNMEAViewer* loadedNmeaViewer() const;

    // --- screen shot ---
    void mnuDDownload_Click();
    // Null while the window is not loaded.
    frmImage* imageWindow() const;
    bool fetching() const { return m_fetching; }

private:
    void ImageProgress(qint16 percent, const QImage& picture);
    void openImageWindow();
    void onFetchRequested();
    void fetchFailed(const QString& text);
    void leaveOnTopBand();

    frmMain& m_window;
    QPointer<frmNMEAViewer> m_nmea;
    QPointer<frmImage> m_image;
    QTimer m_stall; // a picture that stops arriving
    bool m_fetching = false;
};

} // namespace trekora
