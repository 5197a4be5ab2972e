// TfrmAbout: the about box of the shell, reused by plug-ins: the program's icon, the product label, the version
// line of a file (the program itself, or the module path that a plug-in sets), the total and used memory, and the
// legal notice. Compiled into each binary that shows it (static library hgabout); it has no metaobject of its own,
// so that copies in several modules never share a Qt type name.
//
// Threading: GUI thread only.
#pragma once

#include "ui/Form.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace hgshared {

struct TrecVersionInfo;

//! The physical memory of the machine.
struct MemoryStatus
{
    uint64_t totalBytes = 0;
    uint64_t availableBytes = 0;
};

//! From /proc/meminfo; std::nullopt when it cannot be read.
std::optional<MemoryStatus> readMemoryStatus();
//! Bytes as kilobytes with thousands separators and no decimals, followed by " KB" ("1,048,576 KB").
QString formatKilobytes(uint64_t bytes);
//! "Version: " + FileVersion + three blanks + Flags + four blanks + FileDate.
QString versionLine(const TrecVersionInfo& info);
//! The version line of the file (empty path: the running program), when it has version information, and the
//! total and used physical memory. Labels the information cannot fill keep their text.
void showVersionAndMemory(const std::string& file, QLabel& version, QLabel& total, QLabel& inUse);
//! The legal notice of the about boxes.
QString legalNotice();

class TfrmAbout : public ui::TForm
{
public:
    explicit TfrmAbout(QWidget* owner = nullptr);

    //! The file whose version is shown; empty: the running program.
    void setVersionFile(const std::string& path) { m_versionFile = path; }
    void FormShow() override;

    QLabel* lblProduct = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblPhysMem = nullptr;
    QLabel* lblFreeRes = nullptr;
    QPlainTextEdit* memLegal = nullptr;
    QPushButton* btnOK = nullptr;

private:
    std::string m_versionFile;
};

} // namespace hgshared
