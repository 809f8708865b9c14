#include "Backups.h"

// Stand-in until the store is built.
namespace fileio {

BackupStore::BackupStore(std::string folder, size_t generations)
    : m_folder(std::move(folder)), m_generations(generations) {}
bool BackupStore::KeepOnce(const std::string&) { return true; }
bool BackupStore::KeepBeforeOverwrite(const std::string&) { return true; }
std::string BackupStore::Newest(const std::string&) const { return std::string(); }
std::string BackupStore::FolderFor(const std::string&) const { return m_folder; }
std::string BackupStore::DefaultFolder() { return std::string(); }

}  // namespace fileio
