// The manual pages are installed, format without a warning, and name every
// option and task the programs' own --help prints, so they cannot drift
// from the argument parsers.
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// exitCode stays -1 when the process times out or does not exit normally, so a caller that asserts
// 0 fails in both cases.
struct ProgramRun {
    int exitCode = -1;
    QString out;
    QString err;
};

ProgramRun run(const QString& program, const QStringList& arguments) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The display variables are removed so the install and --help run without a window system.
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    ProgramRun result;
    // Sixty seconds allows for the install step; output read so far is collected even when the
    // wait fails.
    if (process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit)
        result.exitCode = process.exitCode();
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

// The options ("--simulate", "-h") and quiet tasks ("quiet,download") a
// help text names.
QSet<QString> namedInHelp(const QString& help) {
    // The lookbehind rejects a match inside a word or after a hyphen, so "re-run" yields nothing.
    // The pattern is static so it is compiled once.
    static const QRegularExpression pattern(
        QStringLiteral("(?<![\\w-])(--?[a-z][a-z0-9-]*|quiet,[a-z_]+)"));
    QSet<QString> names;
    for (auto it = pattern.globalMatch(help); it.hasNext();)
        names.insert(it.next().captured(1));
    return names;
}

} // namespace

TEST(ManPages, InstalledValidAndNameEveryOptionOfTheHelp) {
    TREKORA_REQUIRE_TOOL(groff, "groff");
    // Only the man component is installed into a temporary prefix, which is removed when prefix
    // leaves scope.
    QTemporaryDir prefix;
    const ProgramRun install =
        run(QStringLiteral(TREKORA_CMAKE_COMMAND),
            {"--install", TREKORA_BUILD_DIR, "--component", "man", "--prefix", prefix.path()});
    ASSERT_EQ(install.exitCode, 0) << install.out.toStdString() << install.err.toStdString();

    for (const char* name : {"trekora", "trekora-gpssim"}) {
        const QString program = QString::fromLatin1(name);
        SCOPED_TRACE(program.toStdString());
        const QString page = prefix.filePath("share/man/man1/" + program + ".1");
        QFile file(page);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // As a reader sees the names: groff's escaped hyphens as hyphens.
        const QString source = QString::fromUtf8(file.readAll()).replace("\\-", "-");

        // -ww turns on all warnings and -z discards the formatted output, so only the exit code
        // and any warnings on stderr are checked.
        const ProgramRun formatted = run(groff, {"-man", "-Tutf8", "-ww", "-z", page});
        EXPECT_EQ(formatted.exitCode, 0);
        EXPECT_EQ(formatted.err, "") << "groff warns";

        const ProgramRun help = run(QStringLiteral(TREKORA_BIN_DIR "/") + program, {"--help"});
        ASSERT_EQ(help.exitCode, 0) << help.err.toStdString();
        const QSet<QString> names = namedInHelp(help.out);
        // Guards against a pattern that matches nothing, which would make the loop below pass
        // trivially.
        EXPECT_TRUE(names.contains("--help"));
        for (const QString& name : names) {
            // The lookahead stops a shorter name such as --sim from matching inside --simulate in
            // the page.
            const QRegularExpression inPage(QStringLiteral("(?<![\\w-])") +
                                            QRegularExpression::escape(name) +
                                            QStringLiteral("(?![a-z0-9-])"));
            EXPECT_TRUE(source.contains(inPage))
                << name.toStdString() << " is not in " << page.toStdString();
        }
    }
}
