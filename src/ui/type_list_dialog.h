#pragma once

#include "inventory/inventory.h"

#include <QDialog>

class ChartSurfaceWidget;
class QLabel;
class QTreeWidget;

// The files below a folder added up by type: a row a type with its size, share of the
// folder's files and number of files, largest first and sortable by any column, the
// types under the pie's threshold folded into one row as the pie folds them; beside it,
// the same as a pie.
class TypeListDialog final : public QDialog
{
    Q_OBJECT

public:
    TypeListDialog(QWidget *parent, const QByteArray &folderPath, const Inventory &inventory);

    QLabel *const summary;
    QTreeWidget *const list;
    ChartSurfaceWidget *const chart;

    static inline const QString title = QStringLiteral("種類別の内訳");
    static inline const QString noExtensionText = QStringLiteral("（拡張子なし）");
    static inline const QString dotNameText = QStringLiteral("（「.」で始まる名前）");

    // How a type is named in the list and the pie.
    static QString typeText(const FileType &type);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void drawChart();

    std::vector<FileType> m_types;
    ByteCount m_total = 0;
};
