/*
 * Checks that the exchange folder is made as `trekora` inside XDG_RUNTIME_DIR with owner-only
 * permissions, that wider permissions found on it are narrowed again, and that a link or a plain
 * file at that name gives an empty path.
 */
#include "hosts/ExchangeFolder.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace trekora::test {
namespace {

class ExchangeFolderTest : public TestEnvironment {
protected:
    void SetUp() override {
        TestEnvironment::SetUp();
        // The real XDG_RUNTIME_DIR is saved here and put back in TearDown. Each test gets its own
        // runtime folder under the scratch area.
        saved = qgetenv("XDG_RUNTIME_DIR");
        runtime = scratchPath("runtime");
        ASSERT_TRUE(QDir().mkpath(runtime));
        qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    }
    void TearDown() override {
        qputenv("XDG_RUNTIME_DIR", saved);
        TestEnvironment::TearDown();
    }
    QByteArray saved;
    QString runtime;
};

const QFile::Permissions kPrivate = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                    QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;

TEST_F(ExchangeFolderTest, PrivateToTheUserWhateverWasThere) {
    const QString folder = runtime + "/trekora";
    EXPECT_EQ(hosts::ExchangeFolder::path(), folder);
    EXPECT_EQ(QFileInfo(folder).permissions(), kPrivate);
    // A folder others may enter is closed to them.
    QFile::setPermissions(folder, kPrivate | QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup |
                                      QFile::WriteGroup | QFile::ExeGroup);
    // withSeparator() is called after the permissions were widened, and the next check shows they
    // are owner-only again.
    EXPECT_EQ(hosts::ExchangeFolder::withSeparator(), folder + "/");
    EXPECT_EQ(QFileInfo(folder).permissions(), kPrivate);
}

TEST_F(ExchangeFolderTest, ALinkOrAFileInItsPlaceIsRefused) {
    ASSERT_TRUE(QDir().mkpath(scratchPath("elsewhere")));
    ASSERT_TRUE(QFile::link(scratchPath("elsewhere"), runtime + "/trekora"));
    // The link points to a real folder, yet no path is returned.
    EXPECT_EQ(hosts::ExchangeFolder::path(), QString());
    QFile::remove(runtime + "/trekora");
    QFile plain(runtime + "/trekora");
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    EXPECT_EQ(hosts::ExchangeFolder::path(), QString());
    EXPECT_EQ(hosts::ExchangeFolder::withSeparator(), QString());
}

} // namespace
} // namespace trekora::test
