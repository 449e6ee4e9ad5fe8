/*
 * Creates the main window's record-kind options, command buttons, position labels and table view
 * as children of one area, registering each control under its name. It then places them by hand
 * from the window size and font height. build must run before option or layout, since both use the
 * pointers build fills. layout stacks four bands from the top: the options with the Data Table
 * button, then the labels, then the table, then the buttons.
 */
#include "app/MainControls.h"

#include "app/GpsTableView.h"
#include "app/WindowSizing.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <utility>

namespace trekora {

// build gives cmdAdvanced the hidden caption, so the Data Table button starts out in that state.
const QString MainControls::kTableHiddenCaption = QStringLiteral(">>> Data Table >>>");
const QString MainControls::kTableShownCaption = QStringLiteral("<<< Data Table <<<");

void MainControls::build(QWidget& area, DataGrid& grid,
                         const MainMenus::Registrar& registerControl) {
    // Each row binds a reference to a member pointer, so assigning o.member fills that member of
    // this object.
    struct Option {
        QRadioButton*& member;
        const char* name;
        const char* caption;
    };
    // The name in each row is the control name passed to the registrar; captions are Latin-1
    // literals.
    for (const Option& o :
         {Option{optWpt, "optWpt", "Waypoint"}, Option{optTrk, "optTrk", "Track"},
          Option{optRte, "optRte", "Route"}, Option{optRTWpt, "optRTWpt", "RTimeWpt"}}) {
        o.member = new QRadioButton(QString::fromLatin1(o.caption), &area);
        registerControl(QString::fromLatin1(o.name), o.member);
    }

    struct Button {
        QPushButton*& member;
        const char* name;
        QString caption;
        const char* tip;
    };
    for (const Button& b :
         {Button{cmdAdvanced, "cmdAdvanced", kTableHiddenCaption, "View advanced data information"},
          Button{cmdAddRec, "cmdAddRec", QStringLiteral("Add Record"), "Add Record to Table"},
          Button{cmdDeleteSel, "cmdDeleteSel", QStringLiteral("Delete Selection"),
                 "Delete Selection"},
          Button{cmdClearSel, "cmdClearSel", QStringLiteral("Clear Selection"), "Clear Selection"},
          Button{cmdCopy, "cmdCopy", QStringLiteral("Copy"), "Copy Selected Cells to Clipboard"},
          Button{cmdPaste, "cmdPaste", QStringLiteral("Paste"), "Paste from Clipboard"}}) {
        b.member = new QPushButton(b.caption, &area);
        registerControl(QString::fromLatin1(b.name), b.member);
        // Tool tips come from the same row as the caption, so every button built here has one.
        b.member->setToolTip(QString::fromLatin1(b.tip));
        // Tab reaches the buttons; a click leaves the focus on the table.
        b.member->setFocusPolicy(Qt::TabFocus);
    }

    struct Label {
        QLabel*& member;
        const char* name;
    };
    for (const Label& l :
         {Label{lblGPSDesc1, "lblGPSDesc1"}, Label{lbllat, "lbllat"}, Label{lbllon, "lbllon"},
          Label{lblAlt, "lblAlt"}, Label{lblepe, "lblepe"}}) {
        l.member = new QLabel(&area);
        registerControl(QString::fromLatin1(l.name), l.member);
    }

    // The table view shows `grid`. Its object name is set here because it is not passed to the
    // registrar.
    MSFlexGrid1 = new GpsTableView(grid, &area);
    MSFlexGrid1->setObjectName(QStringLiteral("MSFlexGrid1"));
}

// Waypoint, and any value not listed, map to optWpt, so a button is always returned.
QRadioButton* MainControls::option(RecordKind kind) const {
    switch (kind) {
    case RecordKind::Track:
        return optTrk;
    case RecordKind::Route:
        return optRte;
    case RecordKind::RealTime:
        return optRTWpt;
    case RecordKind::Waypoint:
        break;
    }
    return optWpt;
}

void MainControls::layout(QSize windowSize, int fontHeight) {
    using WindowSizing::pixels;
    // For example, fontHeight 13 gives max(22, 19) = 22 and fontHeight 20 gives 26. The same
    // height sizes the option row and, plus 2, the buttons.
    const int rowHeight = std::max(22, fontHeight + 6);
    int x = 8;
    // Options are laid out left to right from x = 8, each as wide as its size hint plus 4, with a
    // 2-pixel gap. Hints of 70 and 50 put the second option at 84 and the third at 140.
    for (QRadioButton* option : {optWpt, optTrk, optRte, optRTWpt}) {
        const int w = option->sizeHint().width() + 4;
        option->setGeometry(x, 4, w, rowHeight);
        x += w + 2;
    }
    // The Data Table button is placed from the right edge, so it follows the window's width on
    // each layout.
    const int advancedLeft = windowSize.width() - pixels(WindowSizing::kAdvancedButtonRightOffset);
    cmdAdvanced->setGeometry(advancedLeft, 3, pixels(2100), rowHeight + 2);

    // The label row sits 2 pixels under the option row: at 28 when rowHeight is 22.
    const int labelTop = 4 + rowHeight + 2;
    const int labelHeight = fontHeight + 2;
    // The receiver's description is shown whole; the position labels follow it.
    const int descriptionWidth =
        std::max(180, lblGPSDesc1->fontMetrics().horizontalAdvance(lblGPSDesc1->text()) + 4);
    // The width is measured from the current text, so a longer description set later is shown
    // whole only after layout runs again.
    lblGPSDesc1->setGeometry(8, labelTop, descriptionWidth, labelHeight);
    int labelLeft = 8 + descriptionWidth + 4;
    // Altitude and error carry their unit word ("1208 meters"): room for a
    // long one, so that it is never cut.
    const int measureWidth =
        std::max(64, lblAlt->fontMetrics().horizontalAdvance(QStringLiteral("-9999.9 meters")) + 4);
    // Latitude and longitude get a fixed 84 pixels, altitude and error get the measured width, and
    // each label starts 4 pixels after the previous one.
    for (const auto& [label, width] :
         {std::pair{lbllat, 84}, std::pair{lbllon, 84}, std::pair{lblAlt, measureWidth},
          std::pair{lblepe, measureWidth}}) {
        label->setGeometry(labelLeft, labelTop, width, labelHeight);
        labelLeft += width + 4;
    }

    // The table starts 4 pixels below the labels and takes its size from WindowSizing::gridSize.
    // The buttons sit 4 pixels below the table, left to right at their size hints, with 4-pixel
    // gaps.
    const int gridTop = labelTop + labelHeight + 4;
    const QSize grid = WindowSizing::gridSize(windowSize);
    MSFlexGrid1->setGeometry(8, gridTop, grid.width(), grid.height());
    int buttonX = 8;
    const int buttonTop = gridTop + grid.height() + 4;
    for (QPushButton* b : {cmdAddRec, cmdDeleteSel, cmdClearSel, cmdCopy, cmdPaste}) {
        const int w = b->sizeHint().width();
        b->setGeometry(buttonX, buttonTop, w, rowHeight + 2);
        buttonX += w + 4;
    }
}

} // namespace trekora
