// The file helpers that are the same on every system; the system's calls are
// in FileIo.cpp and FileIoWindows.cpp.
#include "FileIo.h"

namespace fileio {

// Field-by-field equality, so two stamps of missing files are equal, since a missing file's stamp
// has every field at its default.
bool FileStamp::operator==(const FileStamp& o) const {
    return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
           modifiedNs == o.modifiedNs && changedNs == o.changedNs;
}

bool SameFile(const std::string& a, const std::string& b) {
    // Identical names count as one file without asking the disk, even where neither exists;
    // otherwise both must exist on one device with one inode.
    if (a == b) return true;
    const FileStamp sa = StampOf(a), sb = StampOf(b);
    return sa.exists && sb.exists && sa.device == sb.device && sa.inode == sb.inode;
}

bool ReplacementFile::Ok() const { return m_ok; }

bool ReplacementFile::Commit(bool sync, const std::function<void()>& beforeRename) {
    if (!m_ok) return false;
    const bool ok = m_method == ReplaceMethod::Rename ? CommitRename(sync, beforeRename) : CommitInPlace(sync);
    // Discard runs after success and failure alike, so Ok() turns false and a second Commit()
    // returns false.
    Discard();
    return ok;
}

bool ReplaceFile(const std::string& path, std::string_view bytes, bool sync) {
    ReplacementFile file(path);
    // A failed Write skips Commit, and the destructor leaves the old file as it was.
    return file.Write(bytes) && file.Commit(sync);
}

void AppendTextCrLf(std::string& out, std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        // Only a bare LF gets a CR: "a\nb\r\n" becomes "a\r\nb\r\n".
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out.push_back('\r');
        out.push_back(text[i]);
    }
}

}  // namespace fileio
