#pragma once

#include <QDialog>
#include <QStringList>
#include <optional>

class QListWidget;
class QPushButton;

namespace trekora {

// "Landview Layer Selection": the layers Landview listed; OK only while one
// is selected, a double click is OK.
class frmLandviewLayerSelection : public QDialog {
    Q_OBJECT
public:
    explicit frmLandviewLayerSelection(const QStringList& names, QWidget* parent = nullptr);

    // The chosen entry's index, or std::nullopt after Cancel.
    std::optional<int> chosen() const { return m_chosen; }
    // Shows the dialog modally over `names`.
    static std::optional<int> choose(const QStringList& names, QWidget* parent);

    QListWidget* ActiveLayers = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdClose = nullptr;

private:
    void ActiveLayers_Click();
    void cmdOK_Click();
    void cmdClose_Click();

    std::optional<int> m_chosen;
};

} // namespace trekora
