#pragma once

#include "gps/NmeaFilter.h"

#include <QTimer>
#include <QWidget>
#include <array>
#include <deque>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;

namespace trekora {

// "NMEA Viewer": the raw sentences of a receiver in NMEA mode, filtered by
// sentence type, newest at the insertion point, saved to a text file. It
// collects while hidden; "Close" hides it, the close box unloads it (the
// check boxes are stored, the text is dropped).
//
// The text keeps the newest kMaxLines lines, so hours of sentences never
// slow the window; sentences arriving in a burst wait and are inserted
// together a moment later, and of a burst longer than the bound only the
// newest lines are ever inserted.
class frmNMEAViewer : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxLines = 10000;

    explicit frmNMEAViewer(QWidget* parent = nullptr);
    ~frmNMEAViewer() override;

    // Feeding from the NMEA intake: one sentence, good or with a wrong checksum.
    void feed(const QString& sentence, nmea::Checksum checksum = nmea::Checksum::Good);

    nmea::BoxStates getNMEACodes() const;
    // The collected text, lines joined with CR LF (pending sentences included).
    QString text();
    // Lines dropped from the top to keep the text within kMaxLines.
    qint64 droppedLines() const { return m_dropped; }
    // Inserts the sentences waiting for the next turn of the event loop.
    void flush();
    bool paused() const;

    std::array<QCheckBox*, nmea::kBoxCount> checkBoxes{};
    QCheckBox* chkBadChecksums = nullptr;
    QPushButton* cmdPause = nullptr;
    QPlainTextEdit* tbxNMEAStrings = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdClose = nullptr;

public slots:
    void cmdSave_Click();
    void cmdClose_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void loadBoxes();
    void storeBoxes() const;
    void trimToLimit();
    bool textEmpty() const;

    bool insertionAtEnd() const;

    // Sentences waiting for the next insertion, each as it will be inserted
    // (with its leading line break, if any).
    std::deque<QString> m_pending;
    // A burst brought more than kMaxLines: everything in the box is older
    // than the lines kept, and the next insertion replaces it.
    bool m_replaceText = false;
    qint64 m_dropped = 0;
    QTimer m_flushTimer;
};

} // namespace trekora
