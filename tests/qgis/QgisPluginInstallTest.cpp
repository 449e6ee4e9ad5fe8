// trekora --install-qgis-plugin: the plugin linked into the QGIS profile and
// enabled in its settings, with QGIS's own settings left as they were.
#include "hosts/QgisPluginInstall.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace trekora::test {
namespace {

// Points the installer at the plugin in the source tree and at a profile under the scratch
// directory, so that nothing outside the scratch area is written.
class QgisPluginInstallTest : public TestEnvironment {
protected:
    void SetUp() override {
        TestEnvironment::SetUp();
        install.pluginSource = QStringLiteral(TREKORA_SOURCE_DIR "/data/qgis/trekora_bridge");
        install.profileDir = scratchPath("profile");
    }
    // ini() and target() are where the installer is expected to write: the QGIS settings file and
    // the plugin link.
    QString ini() const { return scratchPath("profile/QGIS/QGIS3.ini"); }
    QString target() const { return scratchPath("profile/python/plugins/trekora_bridge"); }
    void writeIni(const QByteArray& text) {
        QDir().mkpath(QFileInfo(ini()).absolutePath());
        QFile f(ini());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QByteArray readIni() const {
        QFile f(ini());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    hosts::QgisPluginInstall install;
    QString error;
};

TEST_F(QgisPluginInstallTest, LinksThePluginAndEnablesItLeavingOtherSettingsAlone) {
    struct Case {
        const char* name;
        QByteArray before;
        QByteArray after;
    };
    const QByteArray other = "[Qgis]\ngeometry=@ByteArray(\\x1\\xd9\\xd0\\xcb)\n";
    // Each case starts from a settings file (an empty before means no file) and expects the exact
    // bytes afterwards; other holds an escaped byte array, so the comparison shows that values the
    // installer does not change come through byte for byte.
    const Case cases[] = {
        {"no settings yet", "", "[PythonPlugins]\ntrekora_bridge=true\n"},
        {"no plugin section", other, other + "\n[PythonPlugins]\ntrekora_bridge=true\n"},
        {"disabled before",
         "[PythonPlugins]\nprocessing=true\ntrekora_bridge=false\n\n[Qgis]\nx=1\n",
         "[PythonPlugins]\nprocessing=true\ntrekora_bridge=true\n\n[Qgis]\nx=1\n"},
        {"others enabled", "[PythonPlugins]\nprocessing=true\n\n[Qgis]\nx=1\n",
         "[PythonPlugins]\nprocessing=true\ntrekora_bridge=true\n\n[Qgis]\nx=1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the file keeps one case's settings out of the next. The link is left in place,
        // so every case after the first also runs over an existing link.
        QFile::remove(ini());
        if (!c.before.isEmpty())
            writeIni(c.before);
        // run gives a non-empty value on success and fills error when it fails.
        EXPECT_FALSE(install.run(&error).isEmpty()) << error.toStdString();
        EXPECT_EQ(readIni(), c.after);
        const QFileInfo link(target());
        EXPECT_TRUE(link.isSymLink());
        EXPECT_EQ(link.symLinkTarget(), QFileInfo(install.pluginSource).absoluteFilePath());
        EXPECT_TRUE(QFile::exists(target() + "/metadata.txt"));
    }
    // Once more: the same result.
    EXPECT_FALSE(install.run(&error).isEmpty());
    // A second run over the last case's settings must leave them unchanged and add no duplicate
    // entry.
    EXPECT_EQ(readIni(), cases[3].after);
}

TEST_F(QgisPluginInstallTest, AForeignDirectoryOrAMissingPluginIsNotTouched) {
    // A real directory where the link belongs, holding a file of its own, must make run fail
    // before any settings file is created.
    QDir().mkpath(target());
    QFile mine(target() + "/mine.py");
    ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
    mine.close();
    EXPECT_TRUE(install.run(&error).isEmpty());
    EXPECT_TRUE(error.contains("is not the Trekora plugin")) << error.toStdString();
    EXPECT_TRUE(QFile::exists(target() + "/mine.py"));
    EXPECT_FALSE(QFile::exists(ini()));

    // A plugin source that does not exist fails with a message of its own.
    install.pluginSource = scratchPath("nowhere/trekora_bridge");
    EXPECT_TRUE(install.run(&error).isEmpty());
    EXPECT_TRUE(error.startsWith("The QGIS plugin is missing from")) << error.toStdString();
}

} // namespace
} // namespace trekora::test
