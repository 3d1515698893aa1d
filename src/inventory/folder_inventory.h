#pragma once

#include "inventory/inventory.h"
#include "platform/folder_enumerator.h"

class ScanControl;

// Lists the folder afresh, and every folder below it unless only its own files are
// asked for, on a pool of threads, and finds the largest files and the types, counting
// every file as the scan counts it under the enumerator's rules. Memory grows with the
// folders and the number kept, never with the files. With a control, it reports its
// progress there and stops when asked to.
InventoryOutcome takeInventory(FolderEnumerator &fileSystem, const QByteArray &folderPath, const InventoryRequest &request,
                               int threads, ScanControl *control = nullptr);
