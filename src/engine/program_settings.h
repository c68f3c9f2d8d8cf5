#pragma once

#include <string>

#include "engine/profile_file.h"
#include "list/list_file.h"
#include "list/output_list.h"
#include "lookup/lookup_source.h"
#include "matching/row_match.h"

namespace velmora {

/**
 * The program's settings, kept in section "Config" of the settings file. Every key's rule lives
 * in ReadProgramSettings and WriteProgramSettings; a key that is missing or does not read as its
 * kind gives the default below.
 */
struct ProgramSettings {
    bool headerRow = true;       // "SetHeader": a non-zero integer is true
    int wait = 1;                // "Wait": clamped to 1..9
    bool startRowOn = false;     // "ChkCount"
    std::string startRow = "0";  // "Count": the row number, negative ones as "0"
    ListEncoding listEncoding = ListEncoding::Auto;         // "ListEncoding"
    OutputEncoding outputEncoding = OutputEncoding::Cp932;  // "OutputEncoding"
    DataSource source = DataSource::Site;                   // "Source"
    MatchMode match = MatchMode::Exact;                     // "Match": exact or tolerant
    bool matchReport = false;  // "MatchReport": write the report beside the output
    bool details = false;      // "Details": the register's official data after the four columns
    bool invoice = false;      // "Invoice": the invoice registration after them
    bool keepColumns = false;  // "KeepColumns": the list's own columns before them
    /** "SiteUrl" when it starts with http:// or https://, else the real site. Never written. */
    std::string siteBase;

    bool operator==(const ProgramSettings&) const = default;
};

ProgramSettings ReadProgramSettings(const ProfileFile& file);

/** Writes every key but "SiteUrl", in a fixed order, into the file's "Config" section. */
void WriteProgramSettings(const ProgramSettings& settings, ProfileFile& file);

}  // namespace velmora
