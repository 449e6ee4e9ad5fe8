// The manual as Help opens it: every page reachable from the index, every
// link, anchor and picture resolving, every screenshot of trekora-screenshots
// present and shown, and every menu command and command-line option named.
#include "ManualShots.h"

#include "app/CommandLineHelp.h"
#include "app/MainMenus.h"

#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QTextDocument>
#include <QUrl>
#include <gtest/gtest.h>

using namespace trekora;

namespace {

// The manual as it is kept in the source tree, which is checked for links and pictures, and the
// copy in the data directory, which Help opens.
const QString kSourceManual = QStringLiteral(TREKORA_SOURCE_DIR "/data/manual");
const QString kBuiltManual = QStringLiteral(TREKORA_DATA_DIR "/manual");

// One HTML page: its links (href and src, as written) and its anchors.
struct Page {
    QString html;
    // Links are kept as written, including any #fragment and percent-encoding.
    QStringList links;
    QSet<QString> anchors;
    // This stays false when the file cannot be opened, as well as when its bytes are not valid
    // UTF-8.
    bool validUtf8 = false;
};

// Links and anchors are found by regular expression, and only attribute values in double quotes
// are matched. An unreadable file yields an empty page.
Page readPage(const QString& path) {
    Page page;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return page;
    const QByteArray bytes = file.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    page.html = utf8(bytes);
    // The decoder's error state is read after all the bytes have gone through it, so one bad
    // sequence anywhere marks the page invalid.
    page.validUtf8 = !utf8.hasError();
    static const QRegularExpression link(QStringLiteral(R"re(\b(?:href|src)\s*=\s*"([^"]*)")re"));
    for (const auto& m : link.globalMatch(page.html))
        page.links << m.captured(1);
    static const QRegularExpression anchor(QStringLiteral(R"re(\b(?:id|name)\s*=\s*"([^"]*)")re"));
    for (const auto& m : anchor.globalMatch(page.html))
        page.anchors.insert(m.captured(1));
    return page;
}

// A link that begins with a URI scheme, such as "http:" or "mailto:", counts as outside the manual
// and is never checked.
bool isOutside(const QString& link) {
    static const QRegularExpression scheme(QStringLiteral("^[a-zA-Z][a-zA-Z0-9+.-]*:"));
    return scheme.match(link).hasMatch();
}

// The manual's pages read from `folder`, walked from its index.
class Manual {
public:
    // Pages are keyed by their path relative to the folder, such as "index.html" or
    // "sub/page.html".
    explicit Manual(const QString& folder) : m_dir(folder) {
        QDirIterator it(folder, {QStringLiteral("*.html")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            m_pages.insert(m_dir.relativeFilePath(path), readPage(path));
        }
    }

    const QHash<QString, Page>& pages() const { return m_pages; }

    // Broken links, as "page: link (why)"; fills the pages reached from the
    // index and the files any page refers to.
    QStringList walk() {
        QStringList broken;
        QStringList queue{QStringLiteral("index.html")};
        m_reached.insert(queue.first());
        while (!queue.isEmpty()) {
            const QString name = queue.takeFirst();
            const Page& page = m_pages[name];
            // For a page at the top level this is ".", so a link to "images/a.png" resolves and
            // cleans to "images/a.png".
            const QString folder = QFileInfo(name).path();
            for (const QString& link : page.links) {
                if (isOutside(link))
                    continue;
                const QString why = check(name, folder, link, &queue);
                if (!why.isEmpty())
                    broken << name + QStringLiteral(": ") + link + QStringLiteral(" (") + why +
                                  QLatin1Char(')');
            }
        }
        return broken;
    }

    const QSet<QString>& reached() const { return m_reached; }
    const QSet<QString>& referenced() const { return m_referenced; }

private:
    QString check(const QString& from, const QString& folder, const QString& link,
                  QStringList* queue) {
        // The link is split at the first '#'. When there is no '#', left(-1) keeps the whole link
        // and the fragment stays empty. Only the file part is percent-decoded.
        const qsizetype hash = link.indexOf(QLatin1Char('#'));
        const QString target = QUrl::fromPercentEncoding(link.left(hash).toUtf8());
        const QString fragment = hash < 0 ? QString() : link.mid(hash + 1);
        // An empty file part, as in "#top", refers to the same page. Otherwise the path is joined
        // to the page's folder and cleaned, so "../c.html#x" from "a/b.html" gives "c.html".
        const QString file =
            target.isEmpty() ? from : QDir::cleanPath(QDir(folder).filePath(target));
        // A cleaned path that still begins with ".." lies above the manual's root.
        if (file.startsWith(QLatin1String("..")) || QDir::isAbsolutePath(file))
            return QStringLiteral("leaves the manual's folder");
        if (!QFileInfo::exists(m_dir.filePath(file)))
            return QStringLiteral("no such file");
        // Every existing file is recorded as referenced, pictures included. Only .html files are
        // queued and checked for the anchor.
        m_referenced.insert(file);
        if (file.endsWith(QLatin1String(".html"))) {
            if (!m_reached.contains(file)) {
                m_reached.insert(file);
                queue->append(file);
            }
            if (!fragment.isEmpty() && !m_pages.value(file).anchors.contains(fragment))
                return QStringLiteral("no such anchor");
        }
        return {};
    }

    QDir m_dir;
    QHash<QString, Page> m_pages;
    QSet<QString> m_reached;
    QSet<QString> m_referenced;
};

// The text a reader sees: tags gone, entities decoded.
QString readableText(const Manual& manual) {
    QString text;
    for (const Page& page : manual.pages()) {
        QTextDocument document;
        document.setHtml(page.html);
        text += document.toPlainText() + QLatin1Char('\n');
    }
    return text.simplified();
}

QString shotName(const manual::Shot& shot) {
    return QString::fromUtf8(shot.file.data(), static_cast<qsizetype>(shot.file.size()));
}

// Runs the program with --help and returns its standard output, or an empty string if it has not
// finished within 30 seconds.
QString helpOutput(const QString& program) {
    QProcess process;
    process.start(program, {QStringLiteral("--help")});
    if (!process.waitForFinished(30000))
        return {};
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

} // namespace

// Besides the link walk, each page must be reached, be valid UTF-8, declare the charset, link
// "manual.css" written exactly so, and have a title.
TEST(Manual, EveryPageIsReachedFromTheIndexAndEveryLinkResolves) {
    Manual manual(kSourceManual);
    ASSERT_TRUE(manual.pages().contains(QStringLiteral("index.html")));
    const QStringList broken = manual.walk();
    EXPECT_TRUE(broken.isEmpty()) << broken.join('\n').toStdString();
    for (auto it = manual.pages().cbegin(); it != manual.pages().cend(); ++it) {
        const std::string name = it.key().toStdString();
        EXPECT_TRUE(manual.reached().contains(it.key())) << name << " is not linked";
        EXPECT_TRUE(it->validUtf8) << name;
        EXPECT_TRUE(it->html.contains(QLatin1String("<meta charset=\"utf-8\">"))) << name;
        EXPECT_TRUE(it->links.contains(QStringLiteral("manual.css"))) << name;
        EXPECT_TRUE(it->html.contains(QLatin1String("<title>"))) << name;
    }
}

TEST(Manual, EveryScreenshotIsTakenAndShown) {
    Manual manual(kSourceManual);
    // The walk is needed here only to fill referenced().
    manual.walk();
    const QString text = readableText(manual);
    QSet<QString> listed;
    for (const manual::Shot& shot : manual::kShots) {
        const QString title =
            QString::fromUtf8(shot.title.data(), static_cast<qsizetype>(shot.title.size()));
        EXPECT_TRUE(text.contains(title)) << "the manual does not name " << title.toStdString();
        const QString file = QStringLiteral("images/") + shotName(shot) + QStringLiteral(".png");
        listed.insert(file);
        const QImage picture(QDir(kSourceManual).filePath(file));
        EXPECT_FALSE(picture.isNull()) << file.toStdString() << " is missing or not a picture";
        EXPECT_TRUE(manual.referenced().contains(file))
            << file.toStdString() << " is shown on no page";
    }
    // Pictures come from the screenshot program only: none drawn by hand,
    // none left behind by a window that is gone.
    const QStringList images =
        QDir(kSourceManual + QStringLiteral("/images")).entryList(QDir::Files);
    for (const QString& image : images)
        EXPECT_TRUE(listed.contains(QStringLiteral("images/") + image))
            << image.toStdString() << " is not taken by trekora-screenshots";
}

TEST(Manual, TheDataDirectoryCarriesTheWholeManual) {
    // Help opens the copy in the data directory; it must be complete.
    QDirIterator it(kSourceManual, QDir::Files, QDirIterator::Subdirectories);
    int files = 0;
    while (it.hasNext()) {
        const QString source = it.next();
        const QString copy =
            QDir(kBuiltManual).filePath(QDir(kSourceManual).relativeFilePath(source));
        EXPECT_EQ(QFileInfo(copy).size(), QFileInfo(source).size()) << copy.toStdString();
        ++files;
    }
    EXPECT_GT(files, 1);
}

TEST(Manual, NamesEveryMenuCommand) {
    const QString text = readableText(Manual(kSourceManual));
    QMenuBar bar;
    MainMenus menus;
    // The menus are built with a handler that does nothing; only the captions are read.
    menus.build(bar, bar, [](const QString&, QObject*) {});
    QStringList missing;
    // Removes the mnemonic '&' and a trailing "...", so "&Open..." must appear in the text as
    // "Open".
    const auto note = [&](const QString& caption) {
        QString plain = caption;
        plain.remove(QLatin1Char('&'));
        plain = plain.simplified();
        if (plain.endsWith(QLatin1String("...")))
            plain.chop(3);
        plain = plain.trimmed();
        if (!text.contains(plain, Qt::CaseSensitive))
            missing << plain;
    };
    const std::function<void(QMenu*)> visit = [&](QMenu* menu) {
        // The port menu's own title is still checked before its entries are skipped.
        note(menu->title());
        // The port entries carry the machine's device names.
        if (menu == menus.mnuSetPort)
            return;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator())
                continue;
            if (QMenu* sub = action->menu())
                visit(sub);
            else
                note(action->text());
        }
    };
    for (QAction* top : bar.actions())
        visit(top->menu());
    EXPECT_TRUE(missing.isEmpty()) << missing.join(" | ").toStdString();
}

TEST(Manual, NamesEveryCommandLineOption) {
    const QString text = readableText(Manual(kSourceManual));
    const QString trekora = CommandLineHelp::usageText();
    const QString gpssim = helpOutput(QStringLiteral(TREKORA_BIN_DIR "/trekora-gpssim"));
    // Fails early if gpssim printed nothing, for example when it is missing or timed out, since an
    // empty output would name no options.
    ASSERT_TRUE(gpssim.contains(QLatin1String("--data"))) << gpssim.toStdString();
    static const QRegularExpression option(QStringLiteral("--[a-z][a-z-]*"));
    QStringList missing;
    // Each option is listed once, even if it occurs in both usage texts.
    for (const QString& usage : {trekora, gpssim})
        for (const auto& m : option.globalMatch(usage))
            if (!text.contains(m.captured(0)) && !missing.contains(m.captured(0)))
                missing << m.captured(0);
    // These words are not matched by the option pattern, so each must appear verbatim in the
    // manual.
    for (const char* word :
         {"quiet,download", "quiet,upload", "quiet,rt_start", "minimize", "convert", "--type"})
        if (!text.contains(QLatin1String(word)))
            missing << QString::fromLatin1(word);
    EXPECT_TRUE(missing.isEmpty()) << missing.join(' ').toStdString();
}
