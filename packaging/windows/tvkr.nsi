; The Windows installer: makensis -DVERSION=<version> -DSTAGE=<folder> -DOUTFILE=<file> tvkr.nsi
; STAGE holds the program as the zip has it: bin\tvkr.exe, share\tvkr\TVKRHelp.htb,
; samples\, LICENSE.txt. Installs for every user, with a Start menu entry, an
; uninstaller in Apps & features, and the .tvkr and .qmnp file types.
Unicode true
SetCompressor /SOLID lzma
!include "MUI2.nsh"
!include "x64.nsh"

!ifndef VERSION
  !error "VERSION is not set"
!endif
!ifndef STAGE
  !error "STAGE is not set"
!endif
!ifndef OUTFILE
  !define OUTFILE "tvkr-${VERSION}-win64-setup.exe"
!endif

!define NAME "TVKR"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\TVKR"

Name "${NAME} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\TVKR"
InstallDirRegKey HKLM "Software\TVKR" "InstallDir"
RequestExecutionLevel admin
VIProductVersion "${VERSION}"
VIAddVersionKey "ProductName" "${NAME}"
VIAddVersionKey "FileDescription" "${NAME} installer"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "TVKR developers, MIT licence"

!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP "${NAME} needs 64-bit Windows."
    Abort
  ${EndIf}
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Function un.onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

; A file type: its class, the extension pointing at it, and how it opens.
!macro FileType EXT CLASS DESCRIPTION
  WriteRegStr HKLM "Software\Classes\.${EXT}" "" "${CLASS}"
  WriteRegStr HKLM "Software\Classes\${CLASS}" "" "${DESCRIPTION}"
  WriteRegStr HKLM "Software\Classes\${CLASS}\DefaultIcon" "" "$INSTDIR\bin\tvkr.exe,0"
  WriteRegStr HKLM "Software\Classes\${CLASS}\shell\open\command" "" '"$INSTDIR\bin\tvkr.exe" "%1"'
!macroend

!macro RemoveFileType EXT CLASS
  ; The extension is left alone where another program has taken it since.
  ReadRegStr $0 HKLM "Software\Classes\.${EXT}" ""
  StrCmp $0 "${CLASS}" 0 +2
    DeleteRegKey HKLM "Software\Classes\.${EXT}"
  DeleteRegKey HKLM "Software\Classes\${CLASS}"
!macroend

Section "TVKR"
  SetOutPath "$INSTDIR\bin"
  File "${STAGE}\bin\tvkr.exe"
  SetOutPath "$INSTDIR\share\tvkr"
  File "${STAGE}\share\tvkr\TVKRHelp.htb"
  SetOutPath "$INSTDIR\samples"
  File /r "${STAGE}\samples\*.*"
  SetOutPath "$INSTDIR"
  File "${STAGE}\LICENSE.txt"
  File "${STAGE}\README.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortCut "$SMPROGRAMS\TVKR.lnk" "$INSTDIR\bin\tvkr.exe" "" "$INSTDIR\bin\tvkr.exe" 0

  !insertmacro FileType "tvkr" "TVKR.Roster" "TVKR character roster"
  !insertmacro FileType "qmnp" "TVKR.MasterRoster" "TVKR master roster"
  ; Explorer shows the new types' icons and programs at once.
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'

  WriteRegStr HKLM "Software\TVKR" "InstallDir" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${NAME}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "TVKR developers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\bin\tvkr.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Removes what the installer put there and nothing else: rosters, settings
; and backups in the users' own folders stay.
Section "Uninstall"
  Delete "$SMPROGRAMS\TVKR.lnk"
  !insertmacro RemoveFileType "tvkr" "TVKR.Roster"
  !insertmacro RemoveFileType "qmnp" "TVKR.MasterRoster"
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
  Delete "$INSTDIR\bin\tvkr.exe"
  Delete "$INSTDIR\share\tvkr\TVKRHelp.htb"
  Delete "$INSTDIR\samples\Sample.tvkr"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR\bin"
  RMDir "$INSTDIR\share\tvkr"
  RMDir "$INSTDIR\share"
  RMDir "$INSTDIR\samples"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  DeleteRegKey HKLM "Software\TVKR"
SectionEnd
