/*
 * Builds the whole menu bar from one static table, walked in order. Each menu is recorded by name
 * as it is created, so later rows can find it as their parent. Built menus and items are stored
 * into the MainMenus member each row points at, and every entry goes to the registrar under its
 * name. Two row kinds expand into generated checkable entries; after the walk, the standard
 * shortcuts and the exclusive meters/feet pair are set up. Table order is the display order, and
 * it is also a rule: a row can only name a parent built above it.
 */
#include "app/MainMenus.h"

#include "app/StartupSettings.h"

#include <QActionGroup>
#include <QHash>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

namespace trekora {

namespace {

// Tells build what a row makes and which of the row's fields it reads.
enum class Kind {
    Menu,      // a menu (on the bar when it has no parent)
    Item,      // a command
    Separator, // a line in the parent menu
    Ports,     // USB and Port 1 ... 10, checkable, one at a time
    BaudRates, // the seven rates, checkable, one at a time
};

// One row of the menu tree. Member pointers let a single static table fill different fields of
// whichever MainMenus object runs build.
struct Entry {
    Kind kind;
    // Name of the containing menu, looked up among the menus already built. Null is meant only for
    // Menu rows, which then go on the bar.
    const char* parent;
    // The control name passed to the registrar, and the key later rows use to find this menu. Null
    // for Separator, Ports and BaudRates rows.
    const char* name;
    const char* caption;
    // Set only on Menu rows; the QMenu built is stored through it.
    QMenu* MainMenus::*menu;
    // Set only on Item rows; the QAction built is stored through it.
    QAction* MainMenus::*action;
};

// The menu tree in display order. Names are the control names the control
// states and the tests use.
const Entry kEntries[] = {
    {Kind::Menu, nullptr, "mnuFile", "&File", &MainMenus::mnuFile, nullptr},
    {Kind::Menu, "mnuFile", "mnuLoadFrom", "&Load From", &MainMenus::mnuLoadFrom, nullptr},
    {Kind::Item, "mnuLoadFrom", "mnuFileL", "&File...", nullptr, &MainMenus::mnuFileL},
    {Kind::Menu, "mnuLoadFrom", "mnuAVLoad", "Arc&View", &MainMenus::mnuAVLoad, nullptr},
    {Kind::Item, "mnuAVLoad", "mnuAVTheme", "Theme", nullptr, &MainMenus::mnuAVTheme},
    {Kind::Item, "mnuAVLoad", "mnuAVGraphic", "Graphic", nullptr, &MainMenus::mnuAVGraphic},
    {Kind::Menu, "mnuLoadFrom", "mnuArcMapLoad", "Arc&Map", &MainMenus::mnuArcMapLoad, nullptr},
    {Kind::Item, "mnuArcMapLoad", "mnuArcMapLayerL", "Layer", nullptr, &MainMenus::mnuArcMapLayerL},
    {Kind::Item, "mnuArcMapLoad", "mnuArcMapGraphicL", "Graphic", nullptr,
     &MainMenus::mnuArcMapGraphicL},
    {Kind::Menu, "mnuLoadFrom", "mnuLVLoad", "&Landview", &MainMenus::mnuLVLoad, nullptr},
    {Kind::Item, "mnuLVLoad", "mnuLVCurrentL", "Current Location", nullptr,
     &MainMenus::mnuLVCurrentL},
    {Kind::Item, "mnuLVLoad", "mnuLVUserListL", "User List", nullptr, &MainMenus::mnuLVUserListL},
    {Kind::Item, "mnuLVLoad", "mnuLVMeasureL", "Measure Tool", nullptr, &MainMenus::mnuLVMeasureL},
    {Kind::Item, "mnuLVLoad", "mnuLVLayerL", "Layer", nullptr, &MainMenus::mnuLVLayerL},
    {Kind::Menu, "mnuFile", "mnuSaveTo", "&Save To", &MainMenus::mnuSaveTo, nullptr},
    {Kind::Item, "mnuSaveTo", "mnuAFile", "&File...", nullptr, &MainMenus::mnuAFile},
    {Kind::Item, "mnuSaveTo", "mnuUtf8Tables", "Write Tables as &UTF-8", nullptr,
     &MainMenus::mnuUtf8Tables},
    {Kind::Menu, "mnuSaveTo", "mnuAVSave", "Arc&View", &MainMenus::mnuAVSave, nullptr},
    {Kind::Item, "mnuAVSave", "mnuShapefile", "Shapefile...", nullptr, &MainMenus::mnuShapefile},
    {Kind::Item, "mnuAVSave", "mnuGraphic", "Graphic", nullptr, &MainMenus::mnuGraphic},
    {Kind::Menu, "mnuSaveTo", "mnuArcMapSave", "Arc&Map", &MainMenus::mnuArcMapSave, nullptr},
    {Kind::Item, "mnuArcMapSave", "mnuArcMapLayerS", "Shapefile Layer...", nullptr,
     &MainMenus::mnuArcMapLayerS},
    {Kind::Item, "mnuArcMapSave", "mnuArcMapGDBS", "Geodatabase Feature Class ...", nullptr,
     &MainMenus::mnuArcMapGDBS},
    {Kind::Item, "mnuArcMapSave", "mnuArcMapGraphicS", "Graphic", nullptr,
     &MainMenus::mnuArcMapGraphicS},
    {Kind::Menu, "mnuSaveTo", "mnuLVSave", "&Landview", &MainMenus::mnuLVSave, nullptr},
    {Kind::Item, "mnuLVSave", "mnuLVCurrentS", "Current Location", nullptr,
     &MainMenus::mnuLVCurrentS},
    {Kind::Item, "mnuLVSave", "mnuLVUserListS", "User List", nullptr, &MainMenus::mnuLVUserListS},
    {Kind::Menu, "mnuLVSave", "mnuLVMeasureS", "Measure Tool", &MainMenus::mnuLVMeasureS, nullptr},
    {Kind::Item, "mnuLVMeasureS", "mnuLVLineS", "Line", nullptr, &MainMenus::mnuLVLineS},
    {Kind::Item, "mnuLVMeasureS", "mnuLVPolygonS", "Polygon", nullptr, &MainMenus::mnuLVPolygonS},
    {Kind::Item, "mnuLVSave", "mnuLVLayerS", "Layer...", nullptr, &MainMenus::mnuLVLayerS},
    {Kind::Menu, "mnuSaveTo", "mnuAESave", "Arc&Explorer 2.0", &MainMenus::mnuAESave, nullptr},
    {Kind::Item, "mnuAESave", "mnuShapefileAE", "Shapefile Layer...", nullptr,
     &MainMenus::mnuShapefileAE},
    {Kind::Separator, "mnuFile", nullptr, nullptr, nullptr, nullptr},
    {Kind::Item, "mnuFile", "mnuSetProjection", "Set &Projection", nullptr,
     &MainMenus::mnuSetProjection},
    {Kind::Item, "mnuFile", "mnuGetProjection", "&Get Projection", nullptr,
     &MainMenus::mnuGetProjection},
    {Kind::Separator, "mnuFile", nullptr, nullptr, nullptr, nullptr},
    {Kind::Item, "mnuFile", "mnuMapWindow", "Map &Window", nullptr, &MainMenus::mnuMapWindow},
    {Kind::Item, "mnuFile", "mnuRefreshApps", "&Refresh Apps", nullptr, &MainMenus::mnuRefreshApps},
    {Kind::Item, "mnuFile", "mnuSetRefreshRate", "Set App Refresh R&ate", nullptr,
     &MainMenus::mnuSetRefreshRate},
    {Kind::Separator, "mnuFile", nullptr, nullptr, nullptr, nullptr},
    {Kind::Item, "mnuFile", "mnuExit", "E&xit", nullptr, &MainMenus::mnuExit},
    {Kind::Menu, nullptr, "mnuEdit", "&Edit", &MainMenus::mnuEdit, nullptr},
    {Kind::Item, "mnuEdit", "mnuCopy", "&Copy", nullptr, &MainMenus::mnuCopy},
    {Kind::Item, "mnuEdit", "mnuPaste", "&Paste", nullptr, &MainMenus::mnuPaste},
    {Kind::Separator, "mnuEdit", nullptr, nullptr, nullptr, nullptr},
    {Kind::Item, "mnuEdit", "mnuAddRecord", "&Add Record", nullptr, &MainMenus::mnuAddRecord},
    {Kind::Item, "mnuEdit", "mnuDelete", "&Delete Selection", nullptr, &MainMenus::mnuDelete},
    {Kind::Item, "mnuEdit", "mnuClearTable", "&Empty Table", nullptr, &MainMenus::mnuClearTable},
    {Kind::Item, "mnuEdit", "mnuClearSelection", "Clear &Selection", nullptr,
     &MainMenus::mnuClearSelection},
    {Kind::Item, "mnuEdit", "mnuColumnsAutoFit", "Auto &Fit Columns", nullptr,
     &MainMenus::mnuColumnsAutoFit},
    {Kind::Separator, "mnuEdit", nullptr, nullptr, nullptr, nullptr},
    {Kind::Item, "mnuEdit", "mnuProject", "P&roject Coordinates", nullptr, &MainMenus::mnuProject},
    {Kind::Item, "mnuEdit", "mnuUnproject", "U&nproject Coordinates", nullptr,
     &MainMenus::mnuUnproject},
    {Kind::Separator, "mnuEdit", nullptr, nullptr, nullptr, nullptr},
    {Kind::Item, "mnuEdit", "mnuCEP", "Calc&ulate CEP...", nullptr, &MainMenus::mnuCEP},
    {Kind::Item, "mnuEdit", "mnuHotlink", "Add &Image Hotlinks...", nullptr,
     &MainMenus::mnuHotlink},
    {Kind::Menu, nullptr, "mnuGPS", "&GPS", &MainMenus::mnuGPS, nullptr},
    {Kind::Menu, "mnuGPS", "mnuSetPort", "&Set  Port", &MainMenus::mnuSetPort, nullptr},
    {Kind::Ports, "mnuSetPort", nullptr, nullptr, nullptr, nullptr},
    {Kind::Menu, "mnuGPS", "mnuBaud", "Set &Baud Rate", &MainMenus::mnuBaud, nullptr},
    {Kind::BaudRates, "mnuBaud", nullptr, nullptr, nullptr, nullptr},
    {Kind::Item, "mnuGPS", "mnuOpenPort", "&Open Port", nullptr, &MainMenus::mnuOpenPort},
    {Kind::Item, "mnuGPS", "mnuClosePort", "&Close Port", nullptr, &MainMenus::mnuClosePort},
    {Kind::Item, "mnuGPS", "mnuResetGarmin", "&Reset Garmin", nullptr, &MainMenus::mnuResetGarmin},
    {Kind::Item, "mnuGPS", "mnuGarminInfo", "Garmin &Info", nullptr, &MainMenus::mnuGarminInfo},
    {Kind::Menu, "mnuGPS", "mnuUnits", "&Units", &MainMenus::mnuUnits, nullptr},
    {Kind::Item, "mnuUnits", "mnuMeters", "&Meters", nullptr, &MainMenus::mnuMeters},
    {Kind::Item, "mnuUnits", "mnuFeet", "&Feet", nullptr, &MainMenus::mnuFeet},
    {Kind::Item, "mnuGPS", "mnuScreenShot", "Garmin Screen S&hot", nullptr,
     &MainMenus::mnuScreenShot},
    {Kind::Menu, nullptr, "mnuWaypoint", "&Waypoint", &MainMenus::mnuWaypoint, nullptr},
    {Kind::Item, "mnuWaypoint", "mnuWptDownload", "&Download", nullptr, &MainMenus::mnuWptDownload},
    {Kind::Item, "mnuWaypoint", "mnuWptUpload", "&Upload", nullptr, &MainMenus::mnuWptUpload},
    {Kind::Item, "mnuWaypoint", "mnuWptProperties", "Waypoint &Properties...", nullptr,
     &MainMenus::mnuWptProperties},
    {Kind::Menu, nullptr, "mnuTrack", "&Track", &MainMenus::mnuTrack, nullptr},
    {Kind::Item, "mnuTrack", "mnuTrkDownload", "&Download", nullptr, &MainMenus::mnuTrkDownload},
    {Kind::Item, "mnuTrack", "mnuTrkUpload", "&Upload", nullptr, &MainMenus::mnuTrkUpload},
    {Kind::Item, "mnuTrack", "mnuTrkProperties", "Track &Properties...", nullptr,
     &MainMenus::mnuTrkProperties},
    {Kind::Menu, nullptr, "mnuRoute", "&Route", &MainMenus::mnuRoute, nullptr},
    {Kind::Item, "mnuRoute", "mnuRteDownload", "&Download", nullptr, &MainMenus::mnuRteDownload},
    {Kind::Item, "mnuRoute", "mnuRteUpload", "&Upload", nullptr, &MainMenus::mnuRteUpload},
    {Kind::Item, "mnuRoute", "mnuRteProperties", "Route &Properties...", nullptr,
     &MainMenus::mnuRteProperties},
    {Kind::Menu, nullptr, "mnuRealTime", "Rea&l Time", &MainMenus::mnuRealTime, nullptr},
    {Kind::Item, "mnuRealTime", "mnuStartRT", "&START Real Time Tracking", nullptr,
     &MainMenus::mnuStartRT},
    {Kind::Item, "mnuRealTime", "mnuStopRT", "S&TOP Real Time Tracking", nullptr,
     &MainMenus::mnuStopRT},
    {Kind::Separator, "mnuRealTime", nullptr, nullptr, nullptr, nullptr},
    {Kind::Item, "mnuRealTime", "mnuNMEA", "View &NMEA Strings", nullptr, &MainMenus::mnuNMEA},
    {Kind::Separator, "mnuRealTime", nullptr, nullptr, nullptr, nullptr},
    {Kind::Item, "mnuRealTime", "mnuRTProperties", "Real Time &Properties...", nullptr,
     &MainMenus::mnuRTProperties},
    {Kind::Menu, nullptr, "mnuHelp", "&Help", &MainMenus::mnuHelp, nullptr},
    {Kind::Item, "mnuHelp", "mnuHelpIndex", "Orvane Help File &Index...", nullptr,
     &MainMenus::mnuHelpIndex},
    {Kind::Item, "mnuHelp", "mnuAbout", "&About Trekora Extension...", nullptr,
     &MainMenus::mnuAbout},
};

// The usual keys of the commands that have one. While the table has the
// focus it takes Copy, Paste and Delete itself, to the same commands.
struct Shortcut {
    // The member that gets the key. It must already hold an action, which is why the shortcuts are
    // applied only after the table walk.
    QAction* MainMenus::*action;
    // A standard key, resolved by Qt to the platform's usual key sequence.
    QKeySequence::StandardKey key;
};
// Every member listed here is filled by an Item row of kEntries; build relies on that when it sets
// the keys.
const Shortcut kShortcuts[] = {
    {&MainMenus::mnuFileL, QKeySequence::Open},
    {&MainMenus::mnuAFile, QKeySequence::Save},
    {&MainMenus::mnuExit, QKeySequence::Quit},
    {&MainMenus::mnuCopy, QKeySequence::Copy},
    {&MainMenus::mnuPaste, QKeySequence::Paste},
    {&MainMenus::mnuDelete, QKeySequence::Delete},
    {&MainMenus::mnuHelpIndex, QKeySequence::HelpContents},
};

} // namespace

// A single pass over kEntries in order. Afterwards every member a row names, each port and baud
// action, and all three groups are set.
void MainMenus::build(QMenuBar& bar, QObject& owner, const Registrar& registerControl) {
    // Menus built so far, keyed by control name and local to this call. A Menu row adds itself
    // here so the rows below can use it as a parent.
    QHash<QString, QMenu*> menus;
    // Creates the group on first use and reuses it afterwards, so all actions passed with the same
    // group pointer land in one group. QActionGroup is exclusive by default, so checking one
    // action unchecks the others.
    auto checkableGroup = [&owner](QAction* action, QActionGroup*& group) {
        // The group is a child of owner, which owns it from then on.
        if (!group)
            group = new QActionGroup(&owner);
        action->setCheckable(true);
        group->addAction(action);
    };
    for (const Entry& entry : kEntries) {
        // An unknown parent name yields null from QHash::value, which would put a Menu row on the
        // bar. Parent names must therefore match a Menu row above exactly.
        QMenu* parent = entry.parent ? menus.value(QString::fromLatin1(entry.parent)) : nullptr;
        // Separator and generated rows have null names and captions, so they get empty strings
        // here.
        const QString name = entry.name ? QString::fromLatin1(entry.name) : QString();
        const QString caption = entry.caption ? QString::fromLatin1(entry.caption) : QString();
        switch (entry.kind) {
        case Kind::Menu: {
            // Bar menus and submenus are appended in table order, which is the order shown to the
            // user.
            QMenu* menu = parent ? parent->addMenu(caption) : bar.addMenu(caption);
            menu->setObjectName(name);
            // Stored through the row's member pointer; for example, the mnuFile row sets
            // this->mnuFile.
            this->*entry.menu = menu;
            menus.insert(name, menu);
            // The menu's own action is registered, not the QMenu, so the registrar receives a
            // QAction for menus just as for items.
            registerControl(name, menu->menuAction());
            break;
        }
        case Kind::Item:
            // Items need a parent menu; every Item row in the table names a Menu row built above
            // it.
            this->*entry.action = parent->addAction(caption);
            registerControl(name, this->*entry.action);
            break;
        case Kind::Separator:
            // Separators go only into the parent menu; the bar itself gets none.
            parent->addSeparator();
            break;
        case Kind::Ports:
            // mnuPort has 11 slots. n = 0 is "USB" and n = 1 to 10 are "Port 1" to "Port 10". They
            // are registered as mnuPort0 to mnuPort10, all in one exclusive group.
            for (size_t n = 0; n < mnuPort.size(); ++n) {
                mnuPort[n] = parent->addAction(n == 0 ? QStringLiteral("USB")
                                                      : QStringLiteral("Port %1").arg(n));
                registerControl(QStringLiteral("mnuPort%1").arg(n), mnuPort[n]);
                checkableGroup(mnuPort[n], portGroup);
            }
            break;
        case Kind::BaudRates:
            // One action per slot of mnuBaudRate (7), captioned from kBaudCaptions in the same
            // order and registered as mnuBaudRate0 to mnuBaudRate6. kBaudCaptions must therefore
            // hold at least seven captions.
            for (size_t i = 0; i < mnuBaudRate.size(); ++i) {
                mnuBaudRate[i] = parent->addAction(QString::fromLatin1(kBaudCaptions[i]));
                registerControl(QStringLiteral("mnuBaudRate%1").arg(i), mnuBaudRate[i]);
                checkableGroup(mnuBaudRate[i], baudGroup);
            }
            break;
        }
    }
    // Applied after the walk, because the actions exist only from then on.
    for (const Shortcut& shortcut : kShortcuts)
        (this->*shortcut.action)->setShortcut(QKeySequence(shortcut.key));
    // Meters and feet become one exclusive pair. The table does not mark them checkable, so that
    // is done here.
    for (QAction* unit : {mnuMeters, mnuFeet})
        checkableGroup(unit, unitGroup);
    // Meters start checked. No port or baud rate is checked by build.
    mnuMeters->setChecked(true);
}

} // namespace trekora
