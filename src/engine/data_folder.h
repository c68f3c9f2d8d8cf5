#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace velmora {

/**
 * The places of the program's own files: the settings file, the reference database, the local
 * register, the invoice data and the runs' work files. Every name of them is here and nowhere else.
 *
 * Two layouts: a portable folder holds them all (db/ beside the program, or --data-dir); an
 * installed program reads its reference database from the installation and keeps each user's
 * files in that user's settings, data and cache folders.
 */
class DataFolder {
  public:
    struct Places {
        std::filesystem::path settings;   // vlm.ini
        std::filesystem::path reference;  // vlm_data.db, read only
        std::filesystem::path data;       // the register and its lock
        std::filesystem::path work;       // the runs' work files
    };

    DataFolder() = default;
    /** Every file in `root`. */
    explicit DataFolder(const std::filesystem::path& root) : places_{root, root, root, root} {}
    explicit DataFolder(Places places) : places_(std::move(places)) {}

    /** The folder of the user's data: the register's. */
    const std::filesystem::path& Root() const { return places_.data; }
    const Places& Where() const { return places_; }
    std::filesystem::path SettingsFile() const { return places_.settings / kSettingsFileName; }
    std::filesystem::path ReferenceDatabaseFile() const {
        return places_.reference / kReferenceDatabaseName;
    }
    /** The local register imported from the agency's download files. */
    std::filesystem::path RegisterFile() const { return places_.data / kRegisterName; }
    /** Locked while an import runs, so that imports into this folder go one at a time. */
    std::filesystem::path RegisterLockFile() const { return places_.data / kRegisterLockName; }
    /** The invoice publication site's data, imported beside the register. */
    std::filesystem::path InvoiceFile() const { return places_.data / kInvoiceDataName; }
    /** Locked while an invoice import runs. */
    std::filesystem::path InvoiceLockFile() const { return places_.data / kInvoiceLockName; }
    /** Where each run makes its own work file. */
    const std::filesystem::path& WorkFolder() const { return places_.work; }
    /** The user's folders are there (the reference database's need not be). */
    bool Exists() const;

    /** True when `path` is one of this folder's own files, under any spelling or link. */
    bool HoldsProgramFile(const std::filesystem::path& path) const;

    static constexpr const char* kSettingsFileName = "vlm.ini";
    static constexpr const char* kReferenceDatabaseName = "vlm_data.db";
    static constexpr const char* kRegisterName = "corporations.db";
    static constexpr const char* kRegisterLockName = "corporations.lock";
    static constexpr const char* kInvoiceDataName = "invoices.db";
    static constexpr const char* kInvoiceLockName = "invoices.lock";

  private:
    Places places_;
};

/** An environment variable's value, empty when it is not set. */
using EnvironmentLookup = std::function<std::string(const char* name)>;

/** The process's own environment. */
std::string ProcessEnvironment(const char* name);

/**
 * Where the files of a program in `programFolder` live. A writable db/ beside the program (the
 * build tree, an unpacked folder) holds them all. Otherwise the program is installed: the
 * reference database is the installation's (<prefix>/share/velmora beside <prefix>/bin), the
 * settings go to $XDG_CONFIG_HOME/velmora (~/.config/velmora), the register to
 * $XDG_DATA_HOME/velmora (~/.local/share/velmora) and the work files to $XDG_CACHE_HOME/velmora
 * (~/.cache/velmora); a relative XDG value counts as unset.
 */
DataFolder LocateDataFolder(const std::filesystem::path& programFolder,
                            const EnvironmentLookup& environment);

/** Makes the user's folders of an installed layout; false when one cannot be made. */
bool CreateUserFolders(const DataFolder& folder);

}  // namespace velmora
