#pragma once

#include "exchange/ncdu_format.h"
#include "inventory/inventory.h"

#include <QIODevice>

class ScanControl;

// The inventory of a folder of an export (empty: the export's root), read afresh from
// the file as a stream (gzip too) and limited to that folder: everything else is passed
// over unread. Files count as the import counts them. A fault in the file gives the
// error; a folder the export does not hold gives no inventory.
struct ExportInventoryOutcome {
    InventoryOutcome outcome;
    std::optional<NcduFormat::FormatError> error;
    QByteArray rootPath; // the export's root, ending in the separator
};
ExportInventoryOutcome takeExportInventory(QIODevice &in, const QByteArray &folderPath, const InventoryRequest &request,
                                           ScanControl *control = nullptr);
