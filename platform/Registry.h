// The registry stand-in: a tree of keys holding named values (text, 32-bit number, bytes), kept in one SQLite
// database per installation (installationFolder()/registry.db, mode 0600), safe for several processes at once.
//
// Key paths are relative to HKEY_LOCAL_MACHINE and use '\' between names ("Software\Quorvane\hg\Server2\QNList").
// Names of keys and values are matched without regard to case and keep the case they were created with.
// Subkeys enumerate in name order without regard to case; values in the order they were created.
// A key name never becomes a file path.
//
// Threading: one Registry object may be used from several threads; each call is one transaction.
#pragma once

#include "platform/Result.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

enum class ValueType
{
    String = 1, //!< REG_SZ
    Binary = 3, //!< REG_BINARY
    Dword = 4,  //!< REG_DWORD
};

struct RegistryValue
{
    ValueType type = ValueType::String;
    std::string text;                //!< String values
    uint32_t number = 0;             //!< Dword values
    std::vector<std::uint8_t> bytes; //!< Binary values

    static RegistryValue fromString(std::string text);
    static RegistryValue fromDword(uint32_t number);
    static RegistryValue fromBinary(std::vector<std::uint8_t> bytes);
    bool operator==(const RegistryValue&) const = default;
};

//! Error codes of registry results.
enum RegistryErrorCode
{
    RegistryNotFound = 2,      //!< key or value missing (ERROR_FILE_NOT_FOUND)
    RegistryWrongType = 13,    //!< value exists with another type (ERROR_INVALID_DATA)
    RegistryBadFile = 1010,    //!< save file missing, corrupt or foreign (ERROR_BADKEY)
    RegistryFileExists = 183,  //!< save target already exists (ERROR_ALREADY_EXISTS)
    RegistryIoError = 1016,    //!< the database could not be read or written (ERROR_REGISTRY_IO_FAILED)
    RegistryInvalidPath = 161, //!< a copy into itself or of the root (ERROR_BAD_PATHNAME)
};

class Registry
{
public:
    //! The machine registry of the installation folder.
    static Registry& machine();
    //! A registry kept in the given database file (created when missing).
    explicit Registry(const std::filesystem::path& databaseFile);
    ~Registry();
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    //! False when the database could not be opened; every call then fails (RegistryIoError, false or empty).
    bool isOpen() const;
    //! The database file the registry is kept in.
    const std::filesystem::path& databaseFile() const;

    bool keyExists(std::string_view key);
    //! Creates the key and any missing parents. True when it exists afterwards.
    bool createKey(std::string_view key);
    //! Deletes the key with all its subkeys and values. True when it existed.
    bool deleteTree(std::string_view key);

    std::vector<std::string> subkeyNames(std::string_view key);
    std::vector<std::string> valueNames(std::string_view key);
    bool valueExists(std::string_view key, std::string_view name);

    std::optional<RegistryValue> readValue(std::string_view key, std::string_view name);
    //! Typed reads: RegistryNotFound when missing, RegistryWrongType when of another type, RegistryIoError when the
    //! database failed.
    Result<std::string> readString(std::string_view key, std::string_view name);
    Result<uint32_t> readDword(std::string_view key, std::string_view name);
    Result<std::vector<std::uint8_t>> readBinary(std::string_view key, std::string_view name);

    //! Writes a value, creating the key when needed. A value of the same name is replaced (keeping its position).
    bool writeValue(std::string_view key, std::string_view name, const RegistryValue& value);
    bool writeString(std::string_view key, std::string_view name, std::string_view text);
    bool writeDword(std::string_view key, std::string_view name, uint32_t number);
    bool writeBinary(std::string_view key, std::string_view name, std::span<const std::uint8_t> bytes);
    bool deleteValue(std::string_view key, std::string_view name);

    //! Saves the key's tree to a new file (RegistryFileExists when the file is there). The file is mode 0600.
    Result<void> saveKey(std::string_view key, const std::filesystem::path& file);
    //! Replaces the key's tree (its values and subkeys; the key is created when missing) with the saved one in one
    //! transaction; a missing, corrupt or foreign file changes nothing and gives RegistryBadFile.
    Result<void> restoreKey(std::string_view key, const std::filesystem::path& file);
    //! Copies a key's tree under a new name (the target must not exist: RegistryFileExists; a target inside the
    //! source: RegistryInvalidPath); with move, the source is deleted too.
    Result<void> copyTree(std::string_view from, std::string_view to, bool move = false);

    //! Runs several changes as one transaction: all of them or none. The body returns false to roll back.
    bool transaction(const std::function<bool()>& body);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

//! Joins key path pieces with '\'.
std::string joinKey(std::string_view parent, std::string_view child);

} // namespace platform
