#pragma once
// Every text the user sees, character for character, in one place. Tests
// compare against these names rather than repeating the words.
// Texts in Tr() go to the catalog (po/tvkr.pot) and are translated where
// they are shown; plain ones (names, file names, separators, data the roster
// files keep) never are.

// txt::kVersion, made from the project's version.
#include "Version.h"
// txt::UiText and its marker txt::Tr.
#include "TextMark.h"

namespace txt {

// Application and frame
inline constexpr UiText kWindowTitle = Tr("Tovik Character Roster Program");
inline constexpr char kAppTitle[] = "TVKR";
inline constexpr char kVendor[] = "Qalmorvane";
inline constexpr char kNewFileName[] = "TVKR";
inline constexpr UiText kDocFilterName = Tr("TVKR Files (*.tvkr)");
inline constexpr char kDocFilterExt[] = ".tvkr";
inline constexpr char kDocTypeId[] = "TVKR.tvkr";
inline constexpr char kDocTypeName[] = "tvkr.tvkr";
inline constexpr UiText kAboutCaption = Tr("About the Tovik Character Roster Program");
inline constexpr UiText kIndicatorCaps = Tr("CAP");
inline constexpr UiText kIndicatorNum = Tr("NUM");
inline constexpr UiText kIndicatorScrl = Tr("SCRL");
inline constexpr char kDefaultWorkFile[] = "save.tvkr";
// Added to the working file's name to keep an earlier one.
inline constexpr char kBackupSuffix[] = ".bak";

// Titles
inline constexpr UiText kUntitledTvkr = Tr("Untitled.tvkr");
inline constexpr UiText kUntitled = Tr("Untitled");
inline constexpr UiText kFileLocked = Tr(" - File Locked");
inline constexpr UiText kFileUnlocked = Tr(" - File Unlocked");
inline constexpr UiText kTitleGuest = Tr("Guest");
inline constexpr UiText kTitleAuthor = Tr("QMN Author");

// Roster file messages
inline constexpr UiText kLoadFailed = Tr("Character File did not load");
inline constexpr UiText kLoadCaption = Tr("Load Characters");
inline constexpr UiText kSaveFailed = Tr("Character File did not save");
inline constexpr UiText kSaveCaption = Tr("Save Characters");

// Form labels, in form-field order
inline constexpr UiText kLabelFirstName = Tr("First Name");
inline constexpr UiText kLabelMiddleName = Tr("Middle Name");
inline constexpr UiText kLabelLastName = Tr("Last Name");
inline constexpr UiText kLabelNickName = Tr("Nick Name");
inline constexpr UiText kLabelAge = Tr("Age");
inline constexpr UiText kLabelBirthdate = Tr("Birthdate");
inline constexpr UiText kLabelGender = Tr("Gender");
inline constexpr UiText kLabelPreference = Tr("Preference");
inline constexpr UiText kLabelRace = Tr("Race/Species");
inline constexpr UiText kLabelEyeColor = Tr("Eye Color");
inline constexpr UiText kLabelHairColor = Tr("Hair Color");
inline constexpr UiText kLabelOriginalStory = Tr("Original Story");
inline constexpr UiText kLabelPartner = Tr("Significant Partner");
inline constexpr UiText kLabelNotes = Tr("Notes");
inline constexpr UiText kGroupCharacterInfo = Tr("Character Information");
inline constexpr UiText kGroupCharacterList = Tr("Character List");
inline constexpr UiText kGroupSearch = Tr("Search");
inline constexpr UiText kLabelCount = Tr("Count:");
inline constexpr UiText kLabelSearchBy = Tr("Search By");
inline constexpr UiText kButtonEdit = Tr("Edit");
inline constexpr UiText kButtonAdd = Tr("Add");
inline constexpr UiText kButtonSave = Tr("Save");
inline constexpr UiText kButtonClear = Tr("Clear");
inline constexpr UiText kButtonDelete = Tr("Delete");
inline constexpr UiText kButtonBack = Tr("Back");
inline constexpr UiText kButtonReset = Tr("Reset");
inline constexpr char kDefaultStory[] = "Default Story";

// Search By entries, by mode number
inline constexpr UiText kSearchByEntries[] = {Tr("First Name"), Tr("Last Name"), Tr("Nick Name"), Tr("Story"),
                                              Tr("Any Field")};

// Form messages
inline constexpr UiText kDeleteQuestionPrefix = Tr("Are you sure you want to delete ");
inline constexpr UiText kDeleteQuestionSuffix = Tr("?");
inline constexpr UiText kDeleteCaption = Tr("Delete");
inline constexpr UiText kNoFileToLock =
    Tr("There is no saved file to lock. You must first save your character file before locking.");
inline constexpr UiText kNoFileToLockCaption = Tr("Unable to lock...");
inline constexpr UiText kInvalidPassword = Tr("Invalid Password!");
inline constexpr UiText kInvalidPasswordCaption = Tr("Notice...");
// Shown when a field holds characters the roster file cannot store; the first
// %s is the field's label, the second lists the characters.
inline constexpr UiText kUnsupportedCharsFormat =
    Tr("The field \"%s\" contains characters that a character file cannot store: %s. "
    "Please remove or replace them before saving.");
inline constexpr UiText kUnsupportedCharsCaption = Tr("Unsupported Characters");

// File dialogs
inline constexpr UiText kRosterFileFilter =
    Tr("Tovik Files (*.tvkr)|*.tvkr|QMNP Files (*.qmnp)|*.qmnp|All Files (*.*)|*.*");
inline constexpr char kRosterDefaultExt[] = "tvkr";
// One entry per export format, in the order of kExportFormats, then All Files.
inline constexpr UiText kExportFileFilter =
    Tr("Text File (*.txt)|*.txt|CSV File (*.csv)|*.csv|Markdown File (*.md)|*.md|"
    "Web Page (*.html)|*.html;*.htm|All Files (*.*)|*.*");
inline constexpr char kExportDefaultExt[] = "txt";
inline constexpr UiText kOpenDialogTitle = Tr("Open");
inline constexpr UiText kSaveAsDialogTitle = Tr("Save As");

// Menus (menu 128 and context menu 132)
inline constexpr UiText kMenuFile = Tr("&File");
inline constexpr UiText kMenuEdit = Tr("&Edit");
inline constexpr UiText kMenuSecurity = Tr("Se&curity");
inline constexpr UiText kMenuSearch = Tr("&Search");
inline constexpr UiText kMenuHelp = Tr("&Help");
inline constexpr UiText kMenuWebSearch = Tr("&Web Search");
inline constexpr UiText kItemNew = Tr("&New");
inline constexpr UiText kItemOpen = Tr("&Open...");
inline constexpr UiText kItemSave = Tr("&Save...");
inline constexpr UiText kItemSaveAs = Tr("Save &As...");
inline constexpr UiText kItemExport = Tr("&Export...");
inline constexpr UiText kItemExit = Tr("E&xit");
inline constexpr UiText kItemUndo = Tr("&Undo");
inline constexpr UiText kItemRedo = Tr("&Redo");
inline constexpr UiText kItemCut = Tr("Cu&t");
inline constexpr UiText kItemCopy = Tr("&Copy");
inline constexpr UiText kItemPaste = Tr("&Paste");
inline constexpr UiText kItemLockFile = Tr("&Lock File...");
inline constexpr UiText kItemUnlockFile = Tr("&Unlock File...");
inline constexpr UiText kItemDocumentedStories = Tr("&Documented Stories");
inline constexpr UiText kItemFindNext = Tr("Find &Next");
inline constexpr UiText kItemFindPrevious = Tr("Find &Previous");
inline constexpr UiText kItemWikipedia = Tr("&Wikipedia...");
inline constexpr UiText kItemGoogle = Tr("&Google...");
inline constexpr UiText kItemDictionary = Tr("&Dictionary...");
inline constexpr UiText kItemThesaurus = Tr("&Thesaurus...");
inline constexpr UiText kItemHelp = Tr("&Help...");
inline constexpr UiText kItemCheckUpdates = Tr("Check for &Updates...");
inline constexpr UiText kItemAbout = Tr("&About TVKR...");

// Status-bar prompts
inline constexpr UiText kPromptExport = Tr("Export the character list");
inline constexpr UiText kPromptAuthorEditMode = Tr("Unlock Edit Mode for QMN Author use");
inline constexpr UiText kPromptCheckUpdates = Tr("Check for updates over the internet");
inline constexpr UiText kPromptHelp = Tr("Shows all documented information on the program");
inline constexpr UiText kPromptWikipedia = Tr("Search Wikipedia");
inline constexpr UiText kPromptGoogle = Tr("Search Google");

// Dialogs
inline constexpr UiText kStoriesCaption = Tr("Documented Stories: Choose One");
inline constexpr UiText kLockPackCaption = Tr("Tovik File Lock/Unlock");
inline constexpr UiText kLockPackLabel = Tr("File Password:");
inline constexpr UiText kUnlockPasswordCaption = Tr("Unlock Password");
inline constexpr UiText kUnlockPasswordLabel = Tr("Author access code:");
// In the status bar after author edit mode was refused.
inline constexpr UiText kStatusGuest =
    Tr("Guest: editing is off until a file is opened again or a new one is started.");
inline constexpr UiText kExportCaption = Tr("Export...");
inline constexpr UiText kExportGroup = Tr("Export with...");
inline constexpr UiText kExportButton = Tr("Export");
inline constexpr UiText kExportCheckBoxes[] = {
    Tr("Character Name"),       Tr("Character Nickname"),  Tr("Character Age"),        Tr("Character Birthdate"),
    Tr("Character Gender"),     Tr("Character Preference"), Tr("Character Eye Color"), Tr("Character Hair Color"),
    Tr("Character Race"),       Tr("Original Story"),      Tr("Character's Sig. Partner"), Tr("Character Notes"),
};
inline constexpr UiText kOK = Tr("OK");
inline constexpr UiText kCancel = Tr("Cancel");

}  // namespace txt

// ---- Keeping the roster safe -------------------------------------------------
namespace txt {

// Added to the file label in the title of a roster shown read-only.
inline constexpr UiText kFileReadOnly = Tr(" - Read-Only");

// A second copy of the program opens a file the first one has open; %s is the
// file name.
inline constexpr UiText kOpenElsewhereFormat =
    Tr("\"%s\" is already open in another window of the Tovik Character Roster Program.\n\n"
    "If both windows change it, each would write over the other's changes. You can open it "
    "read-only here to look at it, and save a copy under a new name with Save As.");
inline constexpr UiText kOpenElsewhereCaption = Tr("File Already Open");
inline constexpr UiText kOpenReadOnlyButton = Tr("Open Read-Only");
// Save As names a file that another window has open.
inline constexpr UiText kSaveAsElsewhereFormat =
    Tr("\"%s\" is open in another window of the Tovik Character Roster Program. Please choose another name.");

// The file changed on disk since this window read or wrote it; %s is the file
// name.
inline constexpr UiText kChangedOnDiskFormat =
    Tr("\"%s\" was changed by another program since this window read it, so your change has not "
    "been written to it.\n\n"
    "Reload the file to see what is in it now: what you were typing stays in the fields, to save "
    "again. Or save this window's characters, your change included, under a new name.");
inline constexpr UiText kChangedOnDiskCaption = Tr("Character File Changed");
inline constexpr UiText kReloadButton = Tr("Reload");
inline constexpr UiText kSaveAsButton = Tr("Save As...");

// A file of which only part could be read; %s is the file name, then the
// characters read and the characters its count announces.
inline constexpr UiText kDamagedFileFormat =
    Tr("\"%s\" is damaged: only %llu of the %llu characters it announces could be read.\n\n"
    "It is open read-only, so that nothing is written over what could not be read. "
    "Save As keeps the characters that were read in a file of your own.");
// The same where the count was read in full but more data follows it; %s is
// the file name, then the characters read.
inline constexpr UiText kDamagedTailFormat =
    Tr("\"%s\" is damaged: after its %llu characters it holds data that could not be read.\n\n"
    "It is open read-only, so that nothing is written over what could not be read. "
    "Save As keeps the characters that were read in a file of your own.");
inline constexpr UiText kDamagedFileCaption = Tr("Damaged Character File");

// Reload of a file that now holds fewer characters than the window, or is
// damaged; %s is the file name, then the characters in the file and in the
// window.
inline constexpr UiText kReloadLosesFormat =
    Tr("\"%s\" now holds fewer characters than this window: %llu in the file, %llu here. Reading it "
    "again would drop the characters that only this window holds.\n\n"
    "Save As keeps this window's characters in a file of their own. If you reload, a copy of "
    "them is kept among the file's backups (File > Open Latest Backup).");
inline constexpr UiText kReloadDamagedFormat =
    Tr("\"%s\" is now damaged: only %llu of its characters could be read, and this window holds %llu. "
    "Reading it again would drop what cannot be read.\n\n"
    "Save As keeps this window's characters in a file of their own. If you reload, the file "
    "opens read-only, and a copy of this window's characters is kept among the file's backups "
    "(File > Open Latest Backup).");
inline constexpr UiText kReloadLosesCaption = Tr("Reload Character File");
inline constexpr UiText kReloadAnywayButton = Tr("Reload");

// Save or Save As on a roster shown read-only.
inline constexpr UiText kReadOnlySave =
    Tr("This character file is open read-only. Save As keeps the characters in a file of your own.");
inline constexpr UiText kReadOnlyCaption = Tr("Read-Only");

// Exit, New or Open while a character is being added or edited; %s is its
// name.
inline constexpr UiText kUnsavedAddFormat = Tr("The character \"%s\" you are adding has not been saved yet. Save it now?");
inline constexpr UiText kUnsavedEditFormat = Tr("Your changes to the character \"%s\" have not been saved yet. Save them now?");
inline constexpr UiText kUnsavedNoName = Tr("(no name)");
inline constexpr UiText kUnsavedCaption = Tr("Unsaved Character");
inline constexpr UiText kSaveButton = Tr("Save");
inline constexpr UiText kDiscardButton = Tr("Don't Save");
// Exit after a write failed; %s is the file name.
inline constexpr UiText kUnwrittenFormat =
    Tr("The last change could not be written to \"%s\". If you exit now, the changes this window "
    "holds that are not in the file are lost.");
inline constexpr UiText kUnwrittenCaption = Tr("Changes Not Saved");
inline constexpr UiText kTryAgainButton = Tr("Try Again");
inline constexpr UiText kExitAnywayButton = Tr("Exit Without Saving");

// The command that opens the newest backup of the current roster.
inline constexpr UiText kItemOpenBackup = Tr("Open Latest &Backup");
inline constexpr UiText kPromptOpenBackup =
    Tr("Open the newest copy kept of this character file before it was changed (read-only)");
// %s is the file name.
inline constexpr UiText kNoBackupFormat = Tr("No backup of \"%s\" has been kept yet.");
inline constexpr UiText kNoBackupCaption = Tr("Open Latest Backup");

}  // namespace txt

// ---- Application shell ----------------------------------------------------
namespace txt {

// Status-bar prompts of the commands that carry none of their own above.
inline constexpr UiText kPromptNew = Tr("Start a new, untitled character file");
inline constexpr UiText kPromptOpen = Tr("Open an existing character file");
inline constexpr UiText kPromptSave = Tr("Save the character file");
inline constexpr UiText kPromptSaveAs = Tr("Save the character file under a new name");
inline constexpr UiText kPromptExit = Tr("Quit the program");
inline constexpr UiText kPromptUndo = Tr("Undo the last change");
inline constexpr UiText kPromptRedo = Tr("Redo the last change undone");
inline constexpr UiText kPromptCut = Tr("Cut the selection to the clipboard");
inline constexpr UiText kPromptCopy = Tr("Copy the selection to the clipboard");
inline constexpr UiText kPromptPaste = Tr("Paste the clipboard's text");
inline constexpr UiText kPromptLockFile = Tr("Lock the character file with a password");
inline constexpr UiText kPromptUnlockFile = Tr("Unlock the character file with its password");
inline constexpr UiText kPromptDocumentedStories = Tr("Show only the characters of chosen stories");
inline constexpr UiText kPromptFindNext = Tr("Go to the next place the \"Any Field\" search found");
inline constexpr UiText kPromptFindPrevious = Tr("Go to the previous place the \"Any Field\" search found");
inline constexpr UiText kPromptAbout = Tr("Show the program's version");
// Separates the document title from the window title in the caption.
inline constexpr char kCaptionSeparator[] = " - ";
// Describes the command line's file argument in the --help output.
inline constexpr UiText kCmdLineFileParam = Tr("character file to open");

}  // namespace txt

// ---- Dialogs ----------------------------------------------------------------
namespace txt {
// A password or access code holds a character that cannot be stored.
inline constexpr UiText kPasswordCharsMessage =
    Tr("The password contains characters that cannot be stored. Please remove or replace them.");
}  // namespace txt

namespace txt {
// Printed for --help.
inline constexpr UiText kUsage =
    Tr("Usage: tvkr [FILE]\n"
    "Opens the character file FILE, or starts a new roster without one.\n"
    "\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n"
    "  --         end of options: the next argument is FILE even if it starts with '-'\n");
// Printed for --version, with txt::kVersion.
inline constexpr char kVersionLine[] = "tvkr %s\n";
}  // namespace txt

// ---- Online services: web search and the update check -----------------------
namespace txt {

// Web search: the dictionary and thesaurus come from one provider, whose site
// names complete their captions and prompts.
inline constexpr UiText kPromptDictionary = Tr("Search Dictionary.com");
inline constexpr UiText kPromptThesaurus = Tr("Search Thesaurus.com");
inline constexpr UiText kWebSearchCaption = Tr("Search...");
// Captions by search kind (0 dictionary, 1 Wikipedia, 2 Google, 3 thesaurus).
inline constexpr UiText kWebSearchCaptions[] = {
    Tr("Dictionary.com Search..."),
    Tr("Wikipedia Search..."),
    Tr("Google Search..."),
    Tr("Thesaurus.com Search..."),
};
inline constexpr UiText kWebSearchGo = Tr("Go Get It");

// The update check. Every message carries this caption.
inline constexpr UiText kUpdateCaption = Tr("Checking for updates...");
inline constexpr UiText kUpdateLibraryMissing =
    Tr("Cannot load the libcurl library!  Please ensure that libcurl is installed!");
inline constexpr UiText kUpdateLibraryUnusable = Tr("libcurl has to be installed to use auto-upgrading!");
inline constexpr UiText kUpdateNoInternet = Tr("Cannot connect to the Internet!");
inline constexpr UiText kUpdateCannotConnectToUrl = Tr("Cannot connect to upgrade URL!");
inline constexpr UiText kUpdateCannotCreateTempFile = Tr("Cannot create a temporary file!");
inline constexpr UiText kUpdateCannotWriteTempFile = Tr("Cannot write to the temporary file! Please check that the disk is not full.");
inline constexpr UiText kUpdateCannotOpenVersionFile = Tr("Cannot open downloaded version file!");
inline constexpr UiText kUpdateCannotReadVersionFile = Tr("Cannot read from downloaded version file!");
inline constexpr UiText kUpdateBadInstallerName =
    Tr("The update server named an upgrade file that cannot be saved safely! No upgrade was downloaded.");
inline constexpr UiText kUpdateLatestVersion =
    Tr("You are running the latest version! No upgrade is required at this time.");
inline constexpr UiText kUpdateAskDownload =
    Tr("There is a new version ready to download. Would you like to download and install it?");
// Follows the question: the installer's file name, then its folder.
inline constexpr UiText kUpdateAskSaveAsFormat = Tr("\n\nThe installer will be saved as \"%s\" in the folder \"%s\".");
inline constexpr UiText kUpdateCannotMove =
    Tr("For some unknown reason we cannot move the downloaded upgrade file to execution location! "
    "Please see the section on updates in the help file for information...");
inline constexpr UiText kUpdateCannotStart = Tr("For some reason we cannot execute the software upgrade!");
inline constexpr UiText kUpdateInstallerTooLarge =
    Tr("The upgrade file on the update server is far larger than an upgrade can be! No upgrade was downloaded.");

// The box shown while the check fetches a file: first the version file,
// then, once the user agrees, the installer.
inline constexpr UiText kDownloadingCaption = Tr("Downloading...");
inline constexpr UiText kDownloadingCheckingText = Tr("Looking for a newer version on the update server.");
inline constexpr UiText kDownloadingText =
    Tr("Your update is being downloaded. This may take a few minutes or a few seconds depending on your "
    "connection.");
inline constexpr UiText kDownloadingWait = Tr("Please wait...");
// Bytes received so far, and of how many when the server says (%s: sizes
// such as "1.2 MB").
inline constexpr UiText kDownloadedFormat = Tr("%s received");
inline constexpr UiText kDownloadedOfFormat = Tr("%s of %s received");

}  // namespace txt

// ---- Export, text dump, author and member IDs, Edit and Tools menus, help ----
namespace txt {

// The Tools menu, where the author message sends the user.
inline constexpr UiText kMenuTools = Tr("&Tools");
inline constexpr UiText kItemAuthorEditMode = Tr("&Author Edit Mode...");
inline constexpr UiText kItemAuthorIdSetup = Tr("Author &ID Setup...");
inline constexpr UiText kItemMemberIdList = Tr("&Member ID List...");
inline constexpr UiText kItemTextDump = Tr("&Text Dump to Desktop");
inline constexpr UiText kPromptAuthorIdSetup = Tr("QMN Author ID setup");
inline constexpr UiText kPromptMemberIdList = Tr("Displays all characters and their ID numbers");
inline constexpr UiText kPromptTextDump =
    Tr("Write every field of every character to TovikFileTextDump.txt on the desktop");

// Author edit mode
inline constexpr UiText kAuthorMessage =
    Tr("Make sure to visit the Tool Section and fill out your information.\n"
    "Failing to do so will cause new characters to not be entered under your name.");
inline constexpr UiText kAuthorMessageCaption = Tr("IMPORTANT!");

// The author ID dialog
inline constexpr UiText kAuthorIdCaption = Tr("QMN Author ID");
inline constexpr UiText kAuthorNameLabel = Tr("Author Name:");
inline constexpr UiText kAuthorIdLabel = Tr("Author ID:");
inline constexpr UiText kAuthorIdNote =
    Tr("The ID max is 5 so don't worry if it stops at 5 letters, the ID is not editable but is rather created "
    "from the Author name, using the first 5 letters.");
inline constexpr UiText kAuthorNameCharsMessage =
    Tr("The author name contains characters that cannot be stored. Please remove or replace them.");

// The member ID list: one line per character, "ID - First Last".
inline constexpr UiText kMemberIdsCaption = Tr("Clan Member IDs");
inline constexpr char kMemberIdSeparator[] = " - ";

// Export and text dump
inline constexpr UiText kExportDialogTitle = Tr("Export");
inline constexpr char kExportExtension[] = ".txt";
inline constexpr char kTextDumpFileName[] = "TovikFileTextDump.txt";
// %s is the file's full path.
inline constexpr UiText kExportFailedFormat = Tr("The character list was not exported: \"%s\" could not be written.");
inline constexpr UiText kExportFailedCaption = Tr("Export Characters");
inline constexpr UiText kTextDumpFailedFormat = Tr("The text dump was not written: \"%s\" could not be written.");
inline constexpr UiText kTextDumpFailedCaption = Tr("Text Dump");
// The name chosen for the export names the open character file; %s is its name.
inline constexpr UiText kExportOverRosterFormat =
    Tr("\"%s\" is the character file that is open. Please choose another name for the export.");
// ".txt" was added to the name chosen, and that file exists; %s is its name.
inline constexpr UiText kReplaceFileFormat = Tr("A file named \"%s\" already exists. Do you want to replace it?");

// The status bar after a write: %s is the roster's file name (then the count
// of characters), or the full path of the file written.
inline constexpr UiText kStatusSavedOneFormat = Tr("Saved %s: 1 character");
inline constexpr UiText kStatusSavedFormat = Tr("Saved %s: %llu characters");
// Added when that write first kept a copy of the file as it was.
inline constexpr UiText kStatusBackupKept = Tr(" (the file as it was is kept among the backups)");
// While a write runs in the background, and while a command waits for it
// to end before it goes on; %s is the roster's file name.
inline constexpr UiText kStatusWritingFormat = Tr("Writing %s\u2026");
inline constexpr UiText kStatusWaitingFormat = Tr("Waiting for %s to be written\u2026");
inline constexpr UiText kStatusExportedFormat = Tr("Exported to %s");
inline constexpr UiText kStatusTextDumpFormat = Tr("Text dump written to %s");
// A key that would type, pressed in a field while a character is shown.
inline constexpr UiText kStatusViewingHint = Tr("Press Edit to change this character, or Add for a new one");
// "Any Field" found nothing; %s is the text searched.
inline constexpr UiText kStatusNoMentionFormat = Tr("No character mentions \u201C%s\u201D");

// Help
inline constexpr char kHelpBookFile[] = "TVKRHelp.htb";
inline constexpr UiText kHelpNotFound = Tr("TVKR Help file not found.");
inline constexpr UiText kHelpNotFoundCaption = Tr("Missing Help File");
// The help window's title; %s is the title of the page shown.
inline constexpr UiText kHelpTitleFormat = Tr("TVKR Help - %s");

}  // namespace txt

// ---- Import, the export's choice of characters, printing ----
namespace txt {

inline constexpr UiText kExportOnlyListed = Tr("&Only the characters listed");

// File > Import Characters...
inline constexpr UiText kItemImport = Tr("&Import Characters...");
inline constexpr UiText kPromptImport = Tr("Add the characters of a CSV file to this character file");
inline constexpr UiText kImportDialogTitle = Tr("Import Characters");
inline constexpr UiText kImportFileFilter = Tr("CSV Files (*.csv)|*.csv|All Files (*.*)|*.*");
// Why nothing was read; %s is the file's name.
inline constexpr UiText kImportCannotReadFormat = Tr("\"%s\" could not be read. Nothing was imported.");
inline constexpr UiText kImportEmptyFormat = Tr("\"%s\" holds no rows. Nothing was imported.");
inline constexpr UiText kImportTooLargeFormat = Tr("\"%s\" is too large to import (more than 100 MB). Nothing was imported.");
// %s is the file's name, then the row and the line where the problem is.
inline constexpr UiText kImportRowTooLongFormat =
    Tr("\"%s\" has a row too long to import (row %zu, line %zu). Nothing was imported.");
inline constexpr UiText kImportUnclosedQuoteFormat =
    Tr("\"%s\" has a quoted value that is never closed (from row %zu, line %zu). Nothing was imported.");
inline constexpr UiText kImportNotCsvFormat =
    Tr("\"%s\" is not a CSV file of characters: its first row names none of the fields "
    "(such as \"First Name\" or \"Last Name\"). Nothing was imported.");
// The preview.
inline constexpr UiText kImportPreviewCaption = Tr("Import Characters");
inline constexpr UiText kImportButton = Tr("&Import");
inline constexpr UiText kImportWillAddOne = Tr("1 character will be added.");
inline constexpr UiText kImportWillAddFormat = Tr("%zu characters will be added.");
inline constexpr UiText kImportWillAddNone = Tr("No character can be added.");
// %s lists the columns, each as "name (column n)", separated by commas.
inline constexpr UiText kImportIgnoredFormat = Tr("Columns ignored: %s");
inline constexpr UiText kImportIgnoredColumnFormat = Tr("\"%s\" (column %zu)");
inline constexpr UiText kImportIgnoredDuplicateFormat = Tr("\"%s\" (column %zu, a second column of that field)");
inline constexpr UiText kImportNoneIgnored = Tr("Every column is imported.");
inline constexpr UiText kImportRefusedHeader = Tr("Rows that cannot be added:");
inline constexpr UiText kImportNoneRefused = Tr("Rows that cannot be added: none.");
// A refused row: its row number, then (where they differ) the file line it
// begins on, then why.
inline constexpr UiText kImportRowFormat = Tr("Row %zu: %s");
inline constexpr UiText kImportRowLineFormat = Tr("Row %zu (line %zu): %s");
inline constexpr UiText kImportTooManyValuesFormat = Tr("%zu values, more than the header names");
inline constexpr UiText kImportNoName = Tr("no first, middle or last name");
// %s is the field's label, then the character and its code.
inline constexpr UiText kImportNotInCodePageFormat = Tr("%s holds \"%s\" (%s), which a character file cannot store");
inline constexpr UiText kImportLineBreakFormat = Tr("%s holds a line break, which only Notes may hold");
inline constexpr UiText kImportUnstorableFormat = Tr("%s holds the control character %s, which a character file cannot store");
inline constexpr UiText kImportFailedCaption = Tr("Import Characters");

// Printing
inline constexpr UiText kItemPrint = Tr("&Print...");
inline constexpr UiText kItemPrintPreview = Tr("Print Pre&view...");
inline constexpr UiText kItemPageSetup = Tr("Page Set&up...");
inline constexpr UiText kPromptPrint = Tr("Print character sheets");
inline constexpr UiText kPromptPrintPreview = Tr("Show the character sheets as they will print");
inline constexpr UiText kPromptPageSetup = Tr("Choose the paper and the margins for printing");
inline constexpr UiText kPrintingName = Tr("Print Characters");
inline constexpr UiText kPrintWhichQuestion =
    Tr("Print the character shown, or every character the list shows (%zu)?");
inline constexpr UiText kPrintWhichCaption = Tr("Print Characters");
inline constexpr UiText kPrintSelected = Tr("Character &Shown");
inline constexpr UiText kPrintListed = Tr("&Characters Listed");
inline constexpr UiText kPrintNothing = Tr("The list shows no characters to print.");
// The footer of every page: %s is the roster's name; the page number and
// the count of pages are filled in by the printing.
inline constexpr UiText kPrintFooterFormat = Tr("<center>%s &nbsp; @PAGENUM@/@PAGESCNT@</center>");

}  // namespace txt

// ---- Spelling ------------------------------------------------------------
namespace txt {

inline constexpr UiText kItemCheckSpelling = Tr("Check &Spelling");
inline constexpr UiText kPromptCheckSpelling = Tr("Underline misspelled words in the fields as you type");
// The item is disabled then; its prompt says why.
inline constexpr UiText kPromptSpellingMissing =
    Tr("Spelling cannot be checked: gspell (libgspell-1-2) or a Hunspell dictionary is not installed");
// The context menu on a misspelled word: its suggestions, then these.
inline constexpr UiText kItemNoSuggestions = Tr("(No Suggestions)");
inline constexpr UiText kItemAddToDictionary = Tr("&Add to Dictionary");
inline constexpr UiText kItemIgnoreAll = Tr("&Ignore All");
inline constexpr UiText kMenuSpellingLanguage = Tr("&Language");

}  // namespace txt
