#pragma once
// Every text the user sees, character for character, in one place. Tests
// compare against these names rather than repeating the words.

// txt::kVersion, made from the project's version.
#include "Version.h"

namespace txt {

// Application and frame
inline constexpr char kWindowTitle[] = "Tovik Character Roster Program";
inline constexpr char kAppTitle[] = "TVKR";
inline constexpr char kVendor[] = "Qalmorvane";
inline constexpr char kNewFileName[] = "TVKR";
inline constexpr char kDocFilterName[] = "TVKR Files (*.tvkr)";
inline constexpr char kDocFilterExt[] = ".tvkr";
inline constexpr char kDocTypeId[] = "TVKR.tvkr";
inline constexpr char kDocTypeName[] = "tvkr.tvkr";
inline constexpr char kAboutCaption[] = "About the Tovik Character Roster Program";
inline constexpr char kIndicatorCaps[] = "CAP";
inline constexpr char kIndicatorNum[] = "NUM";
inline constexpr char kIndicatorScrl[] = "SCRL";
inline constexpr char kDefaultWorkFile[] = "save.tvkr";
// Added to the working file's name to keep an earlier one.
inline constexpr char kBackupSuffix[] = ".bak";

// Titles
inline constexpr char kUntitledTvkr[] = "Untitled.tvkr";
inline constexpr char kUntitled[] = "Untitled";
inline constexpr char kFileLocked[] = " - File Locked";
inline constexpr char kFileUnlocked[] = " - File Unlocked";
inline constexpr char kTitleGuest[] = "Guest";
inline constexpr char kTitleAuthor[] = "QMN Author";

// Roster file messages
inline constexpr char kLoadFailed[] = "Character File did not load";
inline constexpr char kLoadCaption[] = "Load Characters";
inline constexpr char kSaveFailed[] = "Character File did not save";
inline constexpr char kSaveCaption[] = "Save Characters";

// Form labels, in form-field order
inline constexpr char kLabelFirstName[] = "First Name";
inline constexpr char kLabelMiddleName[] = "Middle Name";
inline constexpr char kLabelLastName[] = "Last Name";
inline constexpr char kLabelNickName[] = "Nick Name";
inline constexpr char kLabelAge[] = "Age";
inline constexpr char kLabelBirthdate[] = "Birthdate";
inline constexpr char kLabelGender[] = "Gender";
inline constexpr char kLabelPreference[] = "Preference";
inline constexpr char kLabelRace[] = "Race/Species";
inline constexpr char kLabelEyeColor[] = "Eye Color";
inline constexpr char kLabelHairColor[] = "Hair Color";
inline constexpr char kLabelOriginalStory[] = "Original Story";
inline constexpr char kLabelPartner[] = "Significant Partner";
inline constexpr char kLabelNotes[] = "Notes";
inline constexpr char kGroupCharacterInfo[] = "Character Information";
inline constexpr char kGroupCharacterList[] = "Character List";
inline constexpr char kGroupSearch[] = "Search";
inline constexpr char kLabelCount[] = "Count:";
inline constexpr char kLabelSearchBy[] = "Search By";
inline constexpr char kButtonEdit[] = "Edit";
inline constexpr char kButtonAdd[] = "Add";
inline constexpr char kButtonSave[] = "Save";
inline constexpr char kButtonClear[] = "Clear";
inline constexpr char kButtonDelete[] = "Delete";
inline constexpr char kButtonBack[] = "Back";
inline constexpr char kButtonReset[] = "Reset";
inline constexpr char kDefaultStory[] = "Default Story";

// Search By entries, by mode number
inline constexpr const char* kSearchByEntries[] = {"First Name", "Last Name", "Nick Name", "Story", "Any Field"};

// Form messages
inline constexpr char kDeleteQuestionPrefix[] = "Are you sure you want to delete ";
inline constexpr char kDeleteQuestionSuffix[] = "?";
inline constexpr char kDeleteCaption[] = "Delete";
inline constexpr char kNoFileToLock[] =
    "There is no saved file to lock. You must first save your character file before locking.";
inline constexpr char kNoFileToLockCaption[] = "Unable to lock...";
inline constexpr char kInvalidPassword[] = "Invalid Password!";
inline constexpr char kInvalidPasswordCaption[] = "Notice...";
// Shown when a field holds characters the roster file cannot store; the first
// %s is the field's label, the second lists the characters.
inline constexpr char kUnsupportedCharsFormat[] =
    "The field \"%s\" contains characters that a character file cannot store: %s. "
    "Please remove or replace them before saving.";
inline constexpr char kUnsupportedCharsCaption[] = "Unsupported Characters";

// File dialogs
inline constexpr char kRosterFileFilter[] =
    "Tovik Files (*.tvkr)|*.tvkr|QMNP Files (*.qmnp)|*.qmnp|All Files (*.*)|*.*";
inline constexpr char kRosterDefaultExt[] = "tvkr";
// One entry per export format, in the order of kExportFormats, then All Files.
inline constexpr char kExportFileFilter[] =
    "Text File (*.txt)|*.txt|CSV File (*.csv)|*.csv|Markdown File (*.md)|*.md|"
    "Web Page (*.html)|*.html;*.htm|All Files (*.*)|*.*";
inline constexpr char kExportDefaultExt[] = "txt";
inline constexpr char kOpenDialogTitle[] = "Open";
inline constexpr char kSaveAsDialogTitle[] = "Save As";

// Menus (menu 128 and context menu 132)
inline constexpr char kMenuFile[] = "&File";
inline constexpr char kMenuEdit[] = "&Edit";
inline constexpr char kMenuSecurity[] = "Se&curity";
inline constexpr char kMenuSearch[] = "&Search";
inline constexpr char kMenuHelp[] = "&Help";
inline constexpr char kMenuWebSearch[] = "&Web Search";
inline constexpr char kItemNew[] = "&New";
inline constexpr char kItemOpen[] = "&Open...";
inline constexpr char kItemSave[] = "&Save...";
inline constexpr char kItemSaveAs[] = "Save &As...";
inline constexpr char kItemExport[] = "&Export...";
inline constexpr char kItemExit[] = "E&xit";
inline constexpr char kItemUndo[] = "&Undo";
inline constexpr char kItemRedo[] = "&Redo";
inline constexpr char kItemCut[] = "Cu&t";
inline constexpr char kItemCopy[] = "&Copy";
inline constexpr char kItemPaste[] = "&Paste";
inline constexpr char kItemLockFile[] = "&Lock File...";
inline constexpr char kItemUnlockFile[] = "&Unlock File...";
inline constexpr char kItemDocumentedStories[] = "&Documented Stories";
inline constexpr char kItemFindNext[] = "Find &Next";
inline constexpr char kItemFindPrevious[] = "Find &Previous";
inline constexpr char kItemWikipedia[] = "&Wikipedia...";
inline constexpr char kItemGoogle[] = "&Google...";
inline constexpr char kItemDictionary[] = "&Dictionary...";
inline constexpr char kItemThesaurus[] = "&Thesaurus...";
inline constexpr char kItemHelp[] = "&Help...";
inline constexpr char kItemCheckUpdates[] = "Check for &Updates...";
inline constexpr char kItemAbout[] = "&About TVKR...";

// Status-bar prompts
inline constexpr char kPromptExport[] = "Export the character list";
inline constexpr char kPromptAuthorEditMode[] = "Unlock Edit Mode for QMN Author use";
inline constexpr char kPromptCheckUpdates[] = "Check for updates over the internet";
inline constexpr char kPromptHelp[] = "Shows all documented information on the program";
inline constexpr char kPromptWikipedia[] = "Search Wikipedia";
inline constexpr char kPromptGoogle[] = "Search Google";

// Dialogs
inline constexpr char kStoriesCaption[] = "Documented Stories: Choose One";
inline constexpr char kLockPackCaption[] = "Tovik File Lock/Unlock";
inline constexpr char kLockPackLabel[] = "File Password:";
inline constexpr char kUnlockPasswordCaption[] = "Unlock Password";
inline constexpr char kUnlockPasswordLabel[] = "Author access code:";
// In the status bar after author edit mode was refused.
inline constexpr char kStatusGuest[] =
    "Guest: editing is off until a file is opened again or a new one is started.";
inline constexpr char kExportCaption[] = "Export...";
inline constexpr char kExportGroup[] = "Export with...";
inline constexpr char kExportButton[] = "Export";
inline constexpr const char* kExportCheckBoxes[] = {
    "Character Name",       "Character Nickname",  "Character Age",        "Character Birthdate",
    "Character Gender",     "Character Preference", "Character Eye Color", "Character Hair Color",
    "Character Race",       "Original Story",      "Character's Sig. Partner", "Character Notes",
};
inline constexpr char kOK[] = "OK";
inline constexpr char kCancel[] = "Cancel";

}  // namespace txt

// ---- Keeping the roster safe -------------------------------------------------
namespace txt {

// Added to the file label in the title of a roster shown read-only.
inline constexpr char kFileReadOnly[] = " - Read-Only";

// A second copy of the program opens a file the first one has open; %s is the
// file name.
inline constexpr char kOpenElsewhereFormat[] =
    "\"%s\" is already open in another window of the Tovik Character Roster Program.\n\n"
    "If both windows change it, each would write over the other's changes. You can open it "
    "read-only here to look at it, and save a copy under a new name with Save As.";
inline constexpr char kOpenElsewhereCaption[] = "File Already Open";
inline constexpr char kOpenReadOnlyButton[] = "Open Read-Only";
// Save As names a file that another window has open.
inline constexpr char kSaveAsElsewhereFormat[] =
    "\"%s\" is open in another window of the Tovik Character Roster Program. Please choose another name.";

// The file changed on disk since this window read or wrote it; %s is the file
// name.
inline constexpr char kChangedOnDiskFormat[] =
    "\"%s\" was changed by another program since this window read it, so your change has not "
    "been written to it.\n\n"
    "Reload the file to see what is in it now: what you were typing stays in the fields, to save "
    "again. Or save this window's characters, your change included, under a new name.";
inline constexpr char kChangedOnDiskCaption[] = "Character File Changed";
inline constexpr char kReloadButton[] = "Reload";
inline constexpr char kSaveAsButton[] = "Save As...";

// A file of which only part could be read; %s is the file name, then the
// characters read and the characters its count announces.
inline constexpr char kDamagedFileFormat[] =
    "\"%s\" is damaged: only %llu of the %llu characters it announces could be read.\n\n"
    "It is open read-only, so that nothing is written over what could not be read. "
    "Save As keeps the characters that were read in a file of your own.";
// The same where the count was read in full but more data follows it; %s is
// the file name, then the characters read.
inline constexpr char kDamagedTailFormat[] =
    "\"%s\" is damaged: after its %llu characters it holds data that could not be read.\n\n"
    "It is open read-only, so that nothing is written over what could not be read. "
    "Save As keeps the characters that were read in a file of your own.";
inline constexpr char kDamagedFileCaption[] = "Damaged Character File";

// Reload of a file that now holds fewer characters than the window, or is
// damaged; %s is the file name, then the characters in the file and in the
// window.
inline constexpr char kReloadLosesFormat[] =
    "\"%s\" now holds fewer characters than this window: %llu in the file, %llu here. Reading it "
    "again would drop the characters that only this window holds.\n\n"
    "Save As keeps this window's characters in a file of their own. If you reload, a copy of "
    "them is kept among the file's backups (File > Open Latest Backup).";
inline constexpr char kReloadDamagedFormat[] =
    "\"%s\" is now damaged: only %llu of its characters could be read, and this window holds %llu. "
    "Reading it again would drop what cannot be read.\n\n"
    "Save As keeps this window's characters in a file of their own. If you reload, the file "
    "opens read-only, and a copy of this window's characters is kept among the file's backups "
    "(File > Open Latest Backup).";
inline constexpr char kReloadLosesCaption[] = "Reload Character File";
inline constexpr char kReloadAnywayButton[] = "Reload";

// Save or Save As on a roster shown read-only.
inline constexpr char kReadOnlySave[] =
    "This character file is open read-only. Save As keeps the characters in a file of your own.";
inline constexpr char kReadOnlyCaption[] = "Read-Only";

// Exit, New or Open while a character is being added or edited; %s is its
// name.
inline constexpr char kUnsavedAddFormat[] = "The character \"%s\" you are adding has not been saved yet. Save it now?";
inline constexpr char kUnsavedEditFormat[] = "Your changes to the character \"%s\" have not been saved yet. Save them now?";
inline constexpr char kUnsavedNoName[] = "(no name)";
inline constexpr char kUnsavedCaption[] = "Unsaved Character";
inline constexpr char kSaveButton[] = "Save";
inline constexpr char kDiscardButton[] = "Don't Save";
// Exit after a write failed; %s is the file name.
inline constexpr char kUnwrittenFormat[] =
    "The last change could not be written to \"%s\". If you exit now, the changes this window "
    "holds that are not in the file are lost.";
inline constexpr char kUnwrittenCaption[] = "Changes Not Saved";
inline constexpr char kTryAgainButton[] = "Try Again";
inline constexpr char kExitAnywayButton[] = "Exit Without Saving";

// The command that opens the newest backup of the current roster.
inline constexpr char kItemOpenBackup[] = "Open Latest &Backup";
inline constexpr char kPromptOpenBackup[] =
    "Open the newest copy kept of this character file before it was changed (read-only)";
// %s is the file name.
inline constexpr char kNoBackupFormat[] = "No backup of \"%s\" has been kept yet.";
inline constexpr char kNoBackupCaption[] = "Open Latest Backup";

}  // namespace txt

// ---- Application shell ----------------------------------------------------
namespace txt {

// Status-bar prompts of the commands that carry none of their own above.
inline constexpr char kPromptNew[] = "Start a new, untitled character file";
inline constexpr char kPromptOpen[] = "Open an existing character file";
inline constexpr char kPromptSave[] = "Save the character file";
inline constexpr char kPromptSaveAs[] = "Save the character file under a new name";
inline constexpr char kPromptExit[] = "Quit the program";
inline constexpr char kPromptUndo[] = "Undo the last change";
inline constexpr char kPromptRedo[] = "Redo the last change undone";
inline constexpr char kPromptCut[] = "Cut the selection to the clipboard";
inline constexpr char kPromptCopy[] = "Copy the selection to the clipboard";
inline constexpr char kPromptPaste[] = "Paste the clipboard's text";
inline constexpr char kPromptLockFile[] = "Lock the character file with a password";
inline constexpr char kPromptUnlockFile[] = "Unlock the character file with its password";
inline constexpr char kPromptDocumentedStories[] = "Show only the characters of chosen stories";
inline constexpr char kPromptFindNext[] = "Go to the next place the \"Any Field\" search found";
inline constexpr char kPromptFindPrevious[] = "Go to the previous place the \"Any Field\" search found";
inline constexpr char kPromptAbout[] = "Show the program's version";
// Separates the document title from the window title in the caption.
inline constexpr char kCaptionSeparator[] = " - ";
// Describes the command line's file argument in the --help output.
inline constexpr char kCmdLineFileParam[] = "character file to open";

}  // namespace txt

// ---- Dialogs ----------------------------------------------------------------
namespace txt {
// A password or access code holds a character that cannot be stored.
inline constexpr char kPasswordCharsMessage[] =
    "The password contains characters that cannot be stored. Please remove or replace them.";
}  // namespace txt

namespace txt {
// Printed for --help.
inline constexpr char kUsage[] =
    "Usage: tvkr [FILE]\n"
    "Opens the character file FILE, or starts a new roster without one.\n"
    "\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n"
    "  --         end of options: the next argument is FILE even if it starts with '-'\n";
// Printed for --version, with txt::kVersion.
inline constexpr char kVersionLine[] = "tvkr %s\n";
}  // namespace txt

// ---- Online services: web search and the update check -----------------------
namespace txt {

// Web search: the dictionary and thesaurus come from one provider, whose site
// names complete their captions and prompts.
inline constexpr char kPromptDictionary[] = "Search Dictionary.com";
inline constexpr char kPromptThesaurus[] = "Search Thesaurus.com";
inline constexpr char kWebSearchCaption[] = "Search...";
// Captions by search kind (0 dictionary, 1 Wikipedia, 2 Google, 3 thesaurus).
inline constexpr const char* kWebSearchCaptions[] = {
    "Dictionary.com Search...",
    "Wikipedia Search...",
    "Google Search...",
    "Thesaurus.com Search...",
};
inline constexpr char kWebSearchGo[] = "Go Get It";

// The update check. Every message carries this caption.
inline constexpr char kUpdateCaption[] = "Checking for updates...";
inline constexpr char kUpdateLibraryMissing[] =
    "Cannot load the libcurl library!  Please ensure that libcurl is installed!";
inline constexpr char kUpdateLibraryUnusable[] = "libcurl has to be installed to use auto-upgrading!";
inline constexpr char kUpdateNoInternet[] = "Cannot connect to the Internet!";
inline constexpr char kUpdateCannotConnectToUrl[] = "Cannot connect to upgrade URL!";
inline constexpr char kUpdateCannotCreateTempFile[] = "Cannot create a temporary file!";
inline constexpr char kUpdateCannotWriteTempFile[] = "Cannot write to the temporary file! Please check that the disk is not full.";
inline constexpr char kUpdateCannotOpenVersionFile[] = "Cannot open downloaded version file!";
inline constexpr char kUpdateCannotReadVersionFile[] = "Cannot read from downloaded version file!";
inline constexpr char kUpdateBadInstallerName[] =
    "The update server named an upgrade file that cannot be saved safely! No upgrade was downloaded.";
inline constexpr char kUpdateLatestVersion[] =
    "You are running the latest version! No upgrade is required at this time.";
inline constexpr char kUpdateAskDownload[] =
    "There is a new version ready to download. Would you like to download and install it?";
// Follows the question: the installer's file name, then its folder.
inline constexpr char kUpdateAskSaveAsFormat[] = "\n\nThe installer will be saved as \"%s\" in the folder \"%s\".";
inline constexpr char kUpdateCannotMove[] =
    "For some unknown reason we cannot move the downloaded upgrade file to execution location! "
    "Please see the section on updates in the help file for information...";
inline constexpr char kUpdateCannotStart[] = "For some reason we cannot execute the software upgrade!";
inline constexpr char kUpdateInstallerTooLarge[] =
    "The upgrade file on the update server is far larger than an upgrade can be! No upgrade was downloaded.";

// The box shown while the check fetches a file: first the version file,
// then, once the user agrees, the installer.
inline constexpr char kDownloadingCaption[] = "Downloading...";
inline constexpr char kDownloadingCheckingText[] = "Looking for a newer version on the update server.";
inline constexpr char kDownloadingText[] =
    "Your update is being downloaded. This may take a few minutes or a few seconds depending on your "
    "connection.";
inline constexpr char kDownloadingWait[] = "Please wait...";
// Bytes received so far, and of how many when the server says (%s: sizes
// such as "1.2 MB").
inline constexpr char kDownloadedFormat[] = "%s received";
inline constexpr char kDownloadedOfFormat[] = "%s of %s received";

}  // namespace txt

// ---- Export, text dump, author and member IDs, Edit and Tools menus, help ----
namespace txt {

// The Tools menu, where the author message sends the user.
inline constexpr char kMenuTools[] = "&Tools";
inline constexpr char kItemAuthorEditMode[] = "&Author Edit Mode...";
inline constexpr char kItemAuthorIdSetup[] = "Author &ID Setup...";
inline constexpr char kItemMemberIdList[] = "&Member ID List...";
inline constexpr char kItemTextDump[] = "&Text Dump to Desktop";
inline constexpr char kPromptAuthorIdSetup[] = "QMN Author ID setup";
inline constexpr char kPromptMemberIdList[] = "Displays all characters and their ID numbers";
inline constexpr char kPromptTextDump[] =
    "Write every field of every character to TovikFileTextDump.txt on the desktop";

// Author edit mode
inline constexpr char kAuthorMessage[] =
    "Make sure to visit the Tool Section and fill out your information.\n"
    "Failing to do so will cause new characters to not be entered under your name.";
inline constexpr char kAuthorMessageCaption[] = "IMPORTANT!";

// The author ID dialog
inline constexpr char kAuthorIdCaption[] = "QMN Author ID";
inline constexpr char kAuthorNameLabel[] = "Author Name:";
inline constexpr char kAuthorIdLabel[] = "Author ID:";
inline constexpr char kAuthorIdNote[] =
    "The ID max is 5 so don't worry if it stops at 5 letters, the ID is not editable but is rather created "
    "from the Author name, using the first 5 letters.";
inline constexpr char kAuthorNameCharsMessage[] =
    "The author name contains characters that cannot be stored. Please remove or replace them.";

// The member ID list: one line per character, "ID - First Last".
inline constexpr char kMemberIdsCaption[] = "Clan Member IDs";
inline constexpr char kMemberIdSeparator[] = " - ";

// Export and text dump
inline constexpr char kExportDialogTitle[] = "Export";
inline constexpr char kExportExtension[] = ".txt";
inline constexpr char kTextDumpFileName[] = "TovikFileTextDump.txt";
// %s is the file's full path.
inline constexpr char kExportFailedFormat[] = "The character list was not exported: \"%s\" could not be written.";
inline constexpr char kExportFailedCaption[] = "Export Characters";
inline constexpr char kTextDumpFailedFormat[] = "The text dump was not written: \"%s\" could not be written.";
inline constexpr char kTextDumpFailedCaption[] = "Text Dump";
// The name chosen for the export names the open character file; %s is its name.
inline constexpr char kExportOverRosterFormat[] =
    "\"%s\" is the character file that is open. Please choose another name for the export.";
// ".txt" was added to the name chosen, and that file exists; %s is its name.
inline constexpr char kReplaceFileFormat[] = "A file named \"%s\" already exists. Do you want to replace it?";

// The status bar after a write: %s is the roster's file name (then the count
// of characters), or the full path of the file written.
inline constexpr char kStatusSavedOneFormat[] = "Saved %s: 1 character";
inline constexpr char kStatusSavedFormat[] = "Saved %s: %llu characters";
// Added when that write first kept a copy of the file as it was.
inline constexpr char kStatusBackupKept[] = " (the file as it was is kept among the backups)";
// While a write runs in the background, and while a command waits for it
// to end before it goes on; %s is the roster's file name.
inline constexpr char kStatusWritingFormat[] = "Writing %s\u2026";
inline constexpr char kStatusWaitingFormat[] = "Waiting for %s to be written\u2026";
inline constexpr char kStatusExportedFormat[] = "Exported to %s";
inline constexpr char kStatusTextDumpFormat[] = "Text dump written to %s";
// A key that would type, pressed in a field while a character is shown.
inline constexpr char kStatusViewingHint[] = "Press Edit to change this character, or Add for a new one";
// "Any Field" found nothing; %s is the text searched.
inline constexpr char kStatusNoMentionFormat[] = "No character mentions \u201C%s\u201D";

// Help
inline constexpr char kHelpBookFile[] = "TVKRHelp.htb";
inline constexpr char kHelpNotFound[] = "TVKR Help file not found.";
inline constexpr char kHelpNotFoundCaption[] = "Missing Help File";
// The help window's title; %s is the title of the page shown.
inline constexpr char kHelpTitleFormat[] = "TVKR Help - %s";

}  // namespace txt

// ---- Import, the export's choice of characters, printing ----
namespace txt {

inline constexpr char kExportOnlyListed[] = "&Only the characters listed";

// File > Import Characters...
inline constexpr char kItemImport[] = "&Import Characters...";
inline constexpr char kPromptImport[] = "Add the characters of a CSV file to this character file";
inline constexpr char kImportDialogTitle[] = "Import Characters";
inline constexpr char kImportFileFilter[] = "CSV Files (*.csv)|*.csv|All Files (*.*)|*.*";
// Why nothing was read; %s is the file's name.
inline constexpr char kImportCannotReadFormat[] = "\"%s\" could not be read. Nothing was imported.";
inline constexpr char kImportEmptyFormat[] = "\"%s\" holds no rows. Nothing was imported.";
inline constexpr char kImportTooLargeFormat[] = "\"%s\" is too large to import (more than 100 MB). Nothing was imported.";
// %s is the file's name, then the row and the line where the problem is.
inline constexpr char kImportRowTooLongFormat[] =
    "\"%s\" has a row too long to import (row %zu, line %zu). Nothing was imported.";
inline constexpr char kImportUnclosedQuoteFormat[] =
    "\"%s\" has a quoted value that is never closed (from row %zu, line %zu). Nothing was imported.";
inline constexpr char kImportNotCsvFormat[] =
    "\"%s\" is not a CSV file of characters: its first row names none of the fields "
    "(such as \"First Name\" or \"Last Name\"). Nothing was imported.";
// The preview.
inline constexpr char kImportPreviewCaption[] = "Import Characters";
inline constexpr char kImportButton[] = "&Import";
inline constexpr char kImportWillAddOne[] = "1 character will be added.";
inline constexpr char kImportWillAddFormat[] = "%zu characters will be added.";
inline constexpr char kImportWillAddNone[] = "No character can be added.";
// %s lists the columns, each as "name (column n)", separated by commas.
inline constexpr char kImportIgnoredFormat[] = "Columns ignored: %s";
inline constexpr char kImportIgnoredColumnFormat[] = "\"%s\" (column %zu)";
inline constexpr char kImportIgnoredDuplicateFormat[] = "\"%s\" (column %zu, a second column of that field)";
inline constexpr char kImportNoneIgnored[] = "Every column is imported.";
inline constexpr char kImportRefusedHeader[] = "Rows that cannot be added:";
inline constexpr char kImportNoneRefused[] = "Rows that cannot be added: none.";
// A refused row: its row number, then (where they differ) the file line it
// begins on, then why.
inline constexpr char kImportRowFormat[] = "Row %zu: %s";
inline constexpr char kImportRowLineFormat[] = "Row %zu (line %zu): %s";
inline constexpr char kImportTooManyValuesFormat[] = "%zu values, more than the header names";
inline constexpr char kImportNoName[] = "no first, middle or last name";
// %s is the field's label, then the character and its code.
inline constexpr char kImportNotInCodePageFormat[] = "%s holds \"%s\" (%s), which a character file cannot store";
inline constexpr char kImportLineBreakFormat[] = "%s holds a line break, which only Notes may hold";
inline constexpr char kImportUnstorableFormat[] = "%s holds the control character %s, which a character file cannot store";
inline constexpr char kImportFailedCaption[] = "Import Characters";

// Printing
inline constexpr char kItemPrint[] = "&Print...";
inline constexpr char kItemPrintPreview[] = "Print Pre&view...";
inline constexpr char kItemPageSetup[] = "Page Set&up...";
inline constexpr char kPromptPrint[] = "Print character sheets";
inline constexpr char kPromptPrintPreview[] = "Show the character sheets as they will print";
inline constexpr char kPromptPageSetup[] = "Choose the paper and the margins for printing";
inline constexpr char kPrintingName[] = "Print Characters";
inline constexpr char kPrintWhichQuestion[] =
    "Print the character shown, or every character the list shows (%zu)?";
inline constexpr char kPrintWhichCaption[] = "Print Characters";
inline constexpr char kPrintSelected[] = "Character &Shown";
inline constexpr char kPrintListed[] = "&Characters Listed";
inline constexpr char kPrintNothing[] = "The list shows no characters to print.";
// The footer of every page: %s is the roster's name; the page number and
// the count of pages are filled in by the printing.
inline constexpr char kPrintFooterFormat[] = "<center>%s &nbsp; @PAGENUM@/@PAGESCNT@</center>";

}  // namespace txt

// ---- Spelling ------------------------------------------------------------
namespace txt {

inline constexpr char kItemCheckSpelling[] = "Check &Spelling";
inline constexpr char kPromptCheckSpelling[] = "Underline misspelled words in the fields as you type";
// The item is disabled then; its prompt says why.
inline constexpr char kPromptSpellingMissing[] =
    "Spelling cannot be checked: gspell (libgspell-1-2) or a Hunspell dictionary is not installed";
// The context menu on a misspelled word: its suggestions, then these.
inline constexpr char kItemNoSuggestions[] = "(No Suggestions)";
inline constexpr char kItemAddToDictionary[] = "&Add to Dictionary";
inline constexpr char kItemIgnoreAll[] = "&Ignore All";
inline constexpr char kMenuSpellingLanguage[] = "&Language";

}  // namespace txt
