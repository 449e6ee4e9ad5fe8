#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never talk to a QGIS the user has open while this runs.
    if (qEnvironmentVariableIsEmpty("TREKORA_QGIS_SOCKET"))
        qputenv("TREKORA_QGIS_SOCKET", QByteArray("trekora-qgis-none-") +
                                           QByteArray::number(QCoreApplication::applicationPid()));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
