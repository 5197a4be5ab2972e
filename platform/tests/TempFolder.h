// A private temporary folder for one test, removed with everything in it at the end.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

class TempFolder
{
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "helmgate-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        m_path = pattern;
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

//! Points the installation folder ($HELMGATE_HOME) at a folder for the life of the object.
class ScopedInstallationFolder
{
public:
    explicit ScopedInstallationFolder(const std::filesystem::path& folder)
    {
        if (const char* previous = std::getenv("HELMGATE_HOME"))
            m_previous = previous;
        ::setenv("HELMGATE_HOME", folder.c_str(), 1);
    }
    ~ScopedInstallationFolder()
    {
        if (m_previous.empty())
            ::unsetenv("HELMGATE_HOME");
        else
            ::setenv("HELMGATE_HOME", m_previous.c_str(), 1);
    }
    ScopedInstallationFolder(const ScopedInstallationFolder&) = delete;
    ScopedInstallationFolder& operator=(const ScopedInstallationFolder&) = delete;

private:
    std::string m_previous;
};
