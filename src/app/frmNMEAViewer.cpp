/*
 * A window that lists NMEA sentences as they arrive, filtered by check boxes. feed() asks
 * nmea::insertion whether and how a sentence is added, queues the result in m_pending and starts a
 * short single-shot timer. flush() writes the whole queue into the text box in one insertion,
 * keeps at most kMaxLines lines and counts the lines it drops in m_dropped. The box states are
 * read from the "NMEA" settings section when the window is built and written back by the
 * destructor. The window deletes itself when closed. Save writes the text out with CR-LF line
 * breaks.
 */
#include "app/frmNMEAViewer.h"

#include "app/FileToWrite.h"
#include "app/WindowSizing.h"
#include "core/Settings.h"
#include "core/UserInteraction.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

namespace trekora {

namespace {

// Sentences that arrive within 50 ms of the first queued one go into the box in a single
// insertion.
constexpr int kFlushDelayMs = 50;
// Minimum size in twips, turned into pixels by WindowSizing.
constexpr int kMinimumWidthTwips = 6500;
constexpr int kMinimumHeightTwips = 6700;

const QString kCrLf = QStringLiteral("\r\n");

} // namespace

frmNMEAViewer::frmNMEAViewer(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmNMEAViewer"));
    setWindowTitle(QStringLiteral("NMEA Viewer"));
    // The close box unloads the window; "Close" only hides it.
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(WindowSizing::pixels(kMinimumWidthTwips),
                   WindowSizing::pixels(kMinimumHeightTwips));
    buildControls();
    loadBoxes();
    // Single-shot, and started only when idle: a steady stream is still written out every 50 ms.
    m_flushTimer.setSingleShot(true);
    m_flushTimer.setInterval(kFlushDelayMs);
    connect(&m_flushTimer, &QTimer::timeout, this, &frmNMEAViewer::flush);
}

frmNMEAViewer::~frmNMEAViewer() {
    storeBoxes();
}

void frmNMEAViewer::buildControls() {
    const auto& boxes = nmea::sentenceBoxes();
    auto* standard = new QGroupBox(QStringLiteral("NMEA Strings:"), this);
    auto* standardGrid = new QGridLayout(standard);
    auto* proprietary = new QGroupBox(QStringLiteral("Proprietary Sentences:"), this);
    auto* proprietaryRow = new QHBoxLayout(proprietary);
    // Box i goes to grid row i % 6 and column i / 6, so box 7 sits in row 1, column 1. Boxes from
    // kStandardBoxes on go in the proprietary row. All start checked until loadBoxes runs, and
    // each is filtered for shift-clicks.
    for (int i = 0; i < nmea::kBoxCount; ++i) {
        const nmea::SentenceBox& spec = boxes[static_cast<size_t>(i)];
        auto* box = new QCheckBox(QString::fromLatin1(spec.caption), this);
        box->setObjectName(QString::fromLatin1(spec.control));
        if (spec.tooltip)
            box->setToolTip(QString::fromLatin1(spec.tooltip));
        box->setChecked(true);
        box->installEventFilter(this);
        checkBoxes[static_cast<size_t>(i)] = box;
        // Five columns of six, alphabetical down the columns.
        if (i < nmea::kStandardBoxes)
            standardGrid->addWidget(box, i % 6, i / 6);
        else
            proprietaryRow->addWidget(box);
    }

    chkBadChecksums = new QCheckBox(QStringLiteral("Show &bad checksums"), this);
    chkBadChecksums->setObjectName(QStringLiteral("chkBadChecksums"));
    chkBadChecksums->setToolTip(
        QStringLiteral("Also show sentences whose checksum is wrong, marked as such"));
    cmdPause = new QPushButton(QStringLiteral("&Pause"), this);
    cmdPause->setObjectName(QStringLiteral("cmdPause"));
    cmdPause->setCheckable(true);
    cmdPause->setToolTip(
        QStringLiteral("Stop scrolling; sentences are still collected while paused"));
    auto* options = new QHBoxLayout;
    options->addWidget(chkBadChecksums);
    options->addStretch();
    options->addWidget(cmdPause);

    tbxNMEAStrings = new QPlainTextEdit(this);
    tbxNMEAStrings->setObjectName(QStringLiteral("tbxNMEAStrings"));
    tbxNMEAStrings->setToolTip(QStringLiteral("Copy/Paste Textbox Contents to External File."));
    tbxNMEAStrings->setLineWrapMode(QPlainTextEdit::NoWrap);
    tbxNMEAStrings->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    tbxNMEAStrings->setUndoRedoEnabled(false); // an undo history would keep every line

    cmdSave = new QPushButton(QStringLiteral("Save"), this);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    cmdClose = new QPushButton(QStringLiteral("Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    connect(cmdSave, &QPushButton::clicked, this, &frmNMEAViewer::cmdSave_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmNMEAViewer::cmdClose_Click);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdClose);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(standard);
    layout->addWidget(proprietary);
    layout->addLayout(options);
    layout->addWidget(tbxNMEAStrings, 1);
    layout->addLayout(buttons);
}

// --- the check boxes ------------------------------------------------------------

nmea::BoxStates frmNMEAViewer::getNMEACodes() const {
    // Index i matches sentenceBoxes()[i], the order in which the boxes were built.
    nmea::BoxStates states{};
    for (size_t i = 0; i < checkBoxes.size(); ++i)
        states[i] = checkBoxes[i]->isChecked();
    return states;
}

void frmNMEAViewer::loadBoxes() {
    // nmea::loadBoxes edits the current states in place. When the key is missing, the default
    // setting has every box checked.
    nmea::BoxStates states = getNMEACodes();
    nmea::loadBoxes(Settings::get("NMEA", "checkboxes", nmea::boxesSetting(nmea::allChecked())),
                    states);
    for (size_t i = 0; i < checkBoxes.size(); ++i)
        checkBoxes[i]->setChecked(states[i]);
}

void frmNMEAViewer::storeBoxes() const {
    Settings::set("NMEA", "checkboxes", nmea::boxesSetting(getNMEACodes()));
}

bool frmNMEAViewer::eventFilter(QObject* watched, QEvent* event) {
    // Shift-click: every other box takes the opposite of the pressed box's
    // value; the click then toggles the pressed one, so all end alike.
    if (event->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<QMouseEvent*>(event);
        // Only the shift key alone counts; shift with control is an ordinary click.
        if (press->modifiers() == Qt::ShiftModifier) {
            for (QCheckBox* pressed : checkBoxes) {
                if (pressed != watched)
                    continue;
                const bool before = pressed->isChecked();
                for (QCheckBox* other : checkBoxes)
                    if (other->objectName() != pressed->objectName())
                        other->setChecked(!before);
                break;
            }
        }
    }
    // The press is never consumed, so the box still toggles.
    return QWidget::eventFilter(watched, event);
}

// --- feeding ----------------------------------------------------------------------

bool frmNMEAViewer::textEmpty() const {
    // Queued text counts as content, so insertion sees the box as non-empty before the queue is
    // written.
    return m_pending.empty() && tbxNMEAStrings->document()->isEmpty();
}

bool frmNMEAViewer::insertionAtEnd() const {
    const QTextCursor cursor = tbxNMEAStrings->textCursor();
    return !cursor.hasSelection() && cursor.atEnd();
}

void frmNMEAViewer::feed(const QString& sentence, nmea::Checksum checksum) {
    const std::optional<QString> added = nmea::insertion(sentence, getNMEACodes(), textEmpty(),
                                                         checksum, chkBadChecksums->isChecked());
    if (!added)
        return;
    // The text box takes "\n" as its line break.
    if (added->startsWith(kCrLf))
        m_pending.push_back(QLatin1Char('\n') + added->mid(2));
    else
        m_pending.push_back(*added);
    // Past kMaxLines with the insertion point at the end, the oldest queued line is dropped.
    // Everything already in the box is older still, so m_replaceText marks it to be cleared. With
    // the insertion point elsewhere, the queue is written at once and trimToLimit trims the box.
    if (int(m_pending.size()) > kMaxLines) {
        if (!insertionAtEnd()) {
            flush(); // lines inserted in the middle: the box itself is trimmed
            return;
        }
        m_pending.pop_front();
        ++m_dropped;
        m_replaceText = true;
    }
    if (!m_flushTimer.isActive())
        m_flushTimer.start();
}

void frmNMEAViewer::flush() {
    m_flushTimer.stop();
    if (m_pending.empty())
        return;
    // The cleared box's blocks are added to m_dropped. The first queued line's leading break is
    // removed so the box does not start with an empty line.
    if (m_replaceText) {
        // Every line in the box is older than the newest kMaxLines.
        QTextDocument* document = tbxNMEAStrings->document();
        if (!document->isEmpty())
            m_dropped += document->blockCount();
        tbxNMEAStrings->clear();
        if (m_pending.front().startsWith(QLatin1Char('\n')))
            m_pending.front().remove(0, 1);
        m_replaceText = false;
    }
    // The total length is reserved first so the concatenation allocates once.
    qsizetype length = 0;
    for (const QString& piece : m_pending)
        length += piece.size();
    QString text;
    text.reserve(length);
    for (const QString& piece : m_pending)
        text += piece;
    m_pending.clear();

    QScrollBar* bar = tbxNMEAStrings->verticalScrollBar();
    // Read before the insertion so a paused view can return to the same place.
    const int scrolled = bar->value();
    // Inserted where the insertion point is, replacing a selection, as typing would.
    QTextCursor cursor = tbxNMEAStrings->textCursor();
    // A copy of the box's cursor inserts at its position, replacing any selection.
    cursor.insertText(text);
    trimToLimit();
    if (paused()) {
        // The box's own insertion point has moved behind the text already;
        // setting it again would scroll to it.
        bar->setValue(scrolled);
    } else {
        tbxNMEAStrings->setTextCursor(cursor);
        // Following the end shows the newest line at the bottom.
        if (cursor.atEnd())
            bar->setValue(bar->maximum());
        else
            tbxNMEAStrings->ensureCursorVisible();
    }
}

void frmNMEAViewer::trimToLimit() {
    QTextDocument* document = tbxNMEAStrings->document();
    // Blocks are lines here, because line wrap is off.
    const int excess = document->blockCount() - kMaxLines;
    if (excess <= 0)
        return;
    QTextCursor top(document);
    top.movePosition(QTextCursor::Start);
    // With an excess of 3, the selection runs from the start to the start of block 3; removing it
    // deletes blocks 0 to 2 and their breaks.
    top.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, excess);
    top.removeSelectedText();
    m_dropped += excess;
}

bool frmNMEAViewer::paused() const {
    return cmdPause->isChecked();
}

QString frmNMEAViewer::text() {
    // Queued lines are flushed first so they are included. Each "\n" then becomes CR-LF.
    flush();
    QString all = tbxNMEAStrings->toPlainText();
    all.replace(QLatin1Char('\n'), kCrLf);
    return all;
}

// --- commands ---------------------------------------------------------------------

void frmNMEAViewer::cmdSave_Click() {
    FileRequest request;
    request.title = QStringLiteral("Save");
    request.filter = QStringLiteral("Text File (*.txt)|*.txt");
    request.directory = QDir::currentPath();
    const std::optional<QString> chosen = chooseFileToWrite(request);
    if (!chosen)
        return;
    const QString& path = *chosen;
    // Written beside the file and renamed over it: a failed write keeps the old file.
    QSaveFile file(path);
    // The file ends with a CR-LF after the last line.
    const QByteArray bytes = (text() + kCrLf).toLatin1();
    // A failed open, a short write or a failed commit each leave the old file in place and report
    // errorString.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        userInteraction().message(QStringLiteral("The file could not be written: ") + path + kCrLf +
                                      file.errorString(),
                                  QStringLiteral("Save"), Buttons::Ok, Icon::Critical);
        return;
    }
    QString message = QStringLiteral("File was written successfully to ") + path;
    // The note appears only when lines were dropped, whether from the queue or from the box.
    if (m_dropped > 0)
        message += kCrLf + QStringLiteral("The window keeps the newest %L1 lines; the %L2 lines "
                                          "before them were dropped and are not in the file.")
                               .arg(kMaxLines)
                               .arg(m_dropped);
    userInteraction().message(message, QStringLiteral("Save"));
}

void frmNMEAViewer::cmdClose_Click() {
    // Hiding keeps the window and its text.
    hide();
}

void frmNMEAViewer::closeEvent(QCloseEvent* event) {
    event->accept(); // unloads: the destructor stores the check boxes
}

} // namespace trekora
