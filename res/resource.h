#pragma once
// Every numeric id of the program, with its fixed number. Code refers to the
// names only. wx ids for commands coincide with these numbers.

// Resources
#define IDD_ABOUTBOX            100
#define IDD_TVKR_FORM           101
#define IDR_MAINFRAME           128   // menu, accelerators, document string
#define IDS_VERSION             129
#define IDD_UNLOCK_PASSWORD     130
#define IDD_DOCUMENTED_STORIES  131
#define IDR_CONTEXT_MENU        132
#define IDD_DOWNLOADING         133
#define IDD_AUTHOR_ID           134
#define IDD_MEMBER_IDS          135
#define IDD_WEB_SEARCH          140
#define IDB_ABOUT_OK            172
#define IDB_ABOUT_PICTURE       174
#define IDD_EXPORTING_OPTIONS   176
#define IDI_MAINFRAME           178
// The program's own toolbar pictures (where the icon theme has none).
#define IDB_TOOL_EXPORT         180
#define IDB_TOOL_LOCK           181
#define IDB_TOOL_UNLOCK         182
#define IDB_TOOL_STORIES        183
#define IDD_LOCK_PACK           179

// Standard commands. Their fixed numbers (in the comments) lie above the
// range wx accepts for menu ids, so they map onto wx's stock ids, which also
// give them the toolkit's own handling (Exit, About, clipboard).
#include <wx/defs.h>
#define ID_FILE_NEW             wxID_NEW        // 57600
#define ID_FILE_OPEN            wxID_OPEN       // 57601
#define ID_FILE_SAVE            wxID_SAVE       // 57603
#define ID_FILE_PAGE_SETUP      wxID_PAGE_SETUP // 57605
#define ID_FILE_PRINT           wxID_PRINT      // 57607
#define ID_FILE_PRINT_PREVIEW   wxID_PREVIEW    // 57609
#define ID_EDIT_COPY            wxID_COPY       // 57634
#define ID_EDIT_CUT             wxID_CUT        // 57635
#define ID_EDIT_PASTE           wxID_PASTE      // 57637
#define ID_EDIT_UNDO            wxID_UNDO       // 57643
#define ID_EDIT_REDO            wxID_REDO       // 57644
#define ID_APP_ABOUT            wxID_ABOUT      // 57664
#define ID_APP_EXIT             wxID_EXIT       // 57665
#define ID_NEXT_PANE            wxID_FORWARD    // 57680
#define ID_PREV_PANE            wxID_BACKWARD   // 57681
#define ID_INDICATOR_CAPS       59137
#define ID_INDICATOR_NUM        59138
#define ID_INDICATOR_SCRL       59139

// Program commands, by their fixed numbers. wx takes menu ids below 0x7FFF
// only, so the id used with wx is the fixed number less 0x7000.
#define TVKR_COMMAND(fixed)     ((fixed) - 0x7000)
#define ID_AUTHOR_EDIT_MODE     TVKR_COMMAND(32773)
#define ID_DOCUMENTED_STORIES   TVKR_COMMAND(32776)
#define ID_CHECK_UPDATES        TVKR_COMMAND(32787)
#define ID_HELP_CONTENTS        TVKR_COMMAND(32788)
#define ID_ZIP_CLAN_FILE        TVKR_COMMAND(32789)
#define ID_AUTHOR_ID_SETUP      TVKR_COMMAND(32791)
#define ID_MEMBER_ID_LIST       TVKR_COMMAND(32792)
#define ID_EDIT_CHARACTER_ID    TVKR_COMMAND(32793)
#define ID_INTEGRATION          TVKR_COMMAND(32794)
#define ID_TEXT_DUMP            TVKR_COMMAND(32797)
#define ID_QMN_WIKI             TVKR_COMMAND(32798)
#define ID_SEARCH_DICTIONARY    TVKR_COMMAND(32800)
#define ID_SEARCH_WIKIPEDIA     TVKR_COMMAND(32801)
#define ID_SEARCH_GOOGLE        TVKR_COMMAND(32802)
#define ID_FILE_SAVE_AS         TVKR_COMMAND(32807)
#define ID_FILE_EXPORT          TVKR_COMMAND(32808)
#define ID_LOCK_FILE            TVKR_COMMAND(32809)
#define ID_UNLOCK_FILE          TVKR_COMMAND(32811)
#define ID_STORY_DESCRIPTIONS   TVKR_COMMAND(32812)
#define ID_SEARCH_THESAURUS     TVKR_COMMAND(32814)
// Commands of this program that the original menus do not have.
#define ID_FILE_OPEN_BACKUP     TVKR_COMMAND(32900)
#define ID_FILE_IMPORT          TVKR_COMMAND(32901)
// The next and previous place an "Any Field" search found.
#define ID_FIND_NEXT            TVKR_COMMAND(32902)
#define ID_FIND_PREVIOUS        TVKR_COMMAND(32903)
// Spelling: the Edit menu's switch, and the context menu's items on a word
// (up to ten suggestions, and one item per installed dictionary).
#define ID_EDIT_CHECK_SPELLING  TVKR_COMMAND(32950)
#define ID_SPELL_ADD_WORD       TVKR_COMMAND(32951)
#define ID_SPELL_IGNORE_ALL     TVKR_COMMAND(32952)
#define ID_SPELL_SUGGESTION     TVKR_COMMAND(32960)   // 32960..32969
#define ID_SPELL_SUGGESTION_END TVKR_COMMAND(32970)
#define ID_SPELL_LANGUAGE       TVKR_COMMAND(33000)   // 33000..33199
#define ID_SPELL_LANGUAGE_END   TVKR_COMMAND(33200)

// Controls of the main form
#define IDC_CHARACTER_LIST      1000
#define IDC_RESET               1002
#define IDC_EDIT_BUTTON         1016
#define IDC_ADD_BUTTON          1017
#define IDC_CLEAR_BUTTON        1018
#define IDC_BACK_BUTTON         1019
#define IDC_DELETE_BUTTON       1020
#define IDC_SEARCH_BY           1023
#define IDC_NOTES               1025
#define IDC_FIRST_NAME          1026
#define IDC_MIDDLE_NAME         1027
#define IDC_LAST_NAME           1028
#define IDC_NICK_NAME           1029
#define IDC_AGE                 1030
#define IDC_BIRTHDATE           1031
#define IDC_GENDER              1032
#define IDC_PREFERENCE          1033
#define IDC_RACE                1034
#define IDC_EYE_COLOR           1035
#define IDC_HAIR_COLOR          1036
#define IDC_ORIGINAL_STORY      1037
#define IDC_PARTNER             1038
#define IDC_ABOUT_VERSION       1040
#define IDC_SEARCH_TEXT         1048
#define IDC_COUNT               1052

// Controls of the dialogs
#define IDC_STORY_LIST          1000   // documentedStories
#define IDC_PASSWORD_EDIT       1001   // CTovikLockPack, UnlockPassword
#define IDC_AUTHOR_NAME         1001   // AuthorID
#define IDC_AUTHOR_PREFIX       1002   // AuthorID
#define IDC_MEMBER_LIST         1000   // MemberIDDisplay
#define IDC_WEB_SEARCH_TEXT     1001   // CWebSearch
#define IDC_DOWNLOADED          1002   // downloadingBox: bytes received so far
#define IDC_EXPORT_FIRST        1024   // ExportingOptions: 1024..1035
#define IDC_EXPORT_LAST         1035
#define IDC_EXPORT_ONLY_LISTED  1036   // ExportingOptions
#define IDC_IMPORT_SUMMARY      1001   // ImportPreview
#define IDC_IMPORT_IGNORED      1002   // ImportPreview
#define IDC_IMPORT_REFUSED      1003   // ImportPreview: the rows that cannot be added
