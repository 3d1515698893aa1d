#pragma once

#include "platform/folder_enumerator.h"

// Enumerates folders with openat relative to the open parent folder. Links are never
// followed: a symbolic link is an entry of its own length. Its walks list by its rules,
// which must outlive them.
class PosixFolderEnumerator final : public FolderEnumerator
{
public:
    explicit PosixFolderEnumerator(ScanRules rules = {}) : m_rules(std::move(rules)) {}

    std::unique_ptr<FolderWalk> startWalk(const QByteArray &rootPath) override;
    const ScanRules &rules() const override { return m_rules; }

private:
    ScanRules m_rules;
};
