#pragma once

#include <cstddef>
#include <string>

namespace velmora {

/** What went wrong, as a code the program can act on; the user's text comes from one table. */
enum class FailureCode {
    // The list and the start checks
    ListUnreadable,
    ListMissing,
    ListLocked,
    ListNotRegularFile,
    ListUnusable,
    ListReadFailed,
    ListLineTooLong,
    ListUnclosedQuote,
    StartRowBelowOne,
    StartRowBeyondList,
    NumberColumnInvalid,
    AssociationMissing,
    OutputIsList,
    ReportIsOutput,
    OutputInUse,
    OutputNotRegularFile,
    OutputFolderMissing,
    OutputFolderReadOnly,
    ProgramFileChosen,
    DataFolderMissing,
    // A run
    OutputNotCreated,
    OutputWriteFailed,
    WorkFileFailed,
    DatabaseFailed,
    SiteUnreachable,
    TextConversionMissing,
    // The register
    DownloadFileUnreadable,
    DownloadFileNotDownloadData,
    DownloadFileUnclosedQuote,
    DownloadFileBadText,
    DownloadFileBadShiftJis,
    DownloadZipBroken,
    DownloadZipWithoutCsv,
    DownloadZipSeveralCsv,
    DownloadFileKindUnknown,
    DownloadFullAfterDiff,
    DownloadFileWithoutRecords,
    DownloadDiffOlder,
    DownloadFileRepeatsCorporation,
    RegisterImportBusy,
    RegisterMissing,
    DetailsWithoutRegister,  // the official data columns asked for, and no register imported
    RegisterUnreadable,
    RegisterOtherLayout,
    RegisterWriteFailed,
    RegisterWouldShrink,
    RegisterDamaged,
    NewRegisterDamaged,
    // A download file of neither kind, and the invoice data
    DownloadFileUnknownData,
    InvoiceFileUnreadable,
    InvoiceFileNotInvoiceData,
    InvoiceFileUnclosedQuote,
    InvoiceFileBadText,
    InvoiceFileBadShiftJis,
    InvoiceFileWithoutRecords,
    InvoiceDiffOlder,
    InvoiceDataMissing,
    InvoiceDataUnreadable,
    InvoiceDataOtherLayout,
    InvoiceDataDamaged,
    InvoiceWriteFailed,
    InvoiceWouldShrink,
    NewInvoiceDataDamaged,
};

/** A failure of any layer of the core, passed up as a value. */
struct Failure {
    FailureCode code;
    /** What the text names: a path, a library's own words; UTF-8. */
    std::string detail;
    /** The list line (or download file line) it concerns; 0 for none. */
    std::size_t line = 0;

    bool operator==(const Failure&) const = default;
};

}  // namespace velmora
