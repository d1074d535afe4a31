; The Windows setup program: Tyld into Program Files, a Start-menu entry, optional file
; associations and an uninstaller. scripts/windows/package.sh passes
;   VERSION  the version;  APPDIR  the application folder;  OUTFILE  the setup program;
;   FILES / UNFILES  generated lists of the folder's files to install and to remove.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma

!include "MUI2.nsh"
!include "x64.nsh"

!define APPKEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tyld"
!define PROGID_DATA "Tyld.DataFile"
!define PROGID_MAIL "Tyld.MailFile"

Name "Tyld ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Tyld"
InstallDirRegKey HKLM "Software\Tyld" "InstallDir"
RequestExecutionLevel admin
BrandingText "Tyld ${VERSION}"

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=1041 "ProductName" "Tyld"
VIAddVersionKey /LANG=1041 "FileDescription" "Tyld セットアップ"
VIAddVersionKey /LANG=1041 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1041 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1041 "LegalCopyright" "The Tyld developers"

!define MUI_ICON "${APPDIR}\tyld.ico"
!define MUI_UNICON "${APPDIR}\tyld.ico"
!define MUI_COMPONENTSPAGE_NODESC
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Japanese"

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP "Tyld は 64 ビット版 Windows で動作します。"
    Abort
  ${EndIf}
  SetRegView 64
FunctionEnd

Function un.onInit
  SetRegView 64
FunctionEnd

Section "Tyld" SecMain
  SectionIn RO
  SetShellVarContext all
  !include "${FILES}"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\Tyld.lnk" "$INSTDIR\tyld.exe" "" "$INSTDIR\tyld.exe" 0
  WriteRegStr HKLM "Software\Tyld" "InstallDir" "$INSTDIR"
  WriteRegStr HKLM "${APPKEY}" "DisplayName" "Tyld ${VERSION}"
  WriteRegStr HKLM "${APPKEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${APPKEY}" "Publisher" "The Tyld developers"
  WriteRegStr HKLM "${APPKEY}" "DisplayIcon" "$INSTDIR\tyld.exe,0"
  WriteRegStr HKLM "${APPKEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${APPKEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${APPKEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${APPKEY}" "NoModify" 1
  WriteRegDWORD HKLM "${APPKEY}" "NoRepair" 1
SectionEnd

; A type opened by Tyld: its program id, and the extension pointing to it.
!macro ProgId ID TEXT
  WriteRegStr HKLM "Software\Classes\${ID}" "" "${TEXT}"
  WriteRegStr HKLM "Software\Classes\${ID}\DefaultIcon" "" "$INSTDIR\tyld.exe,0"
  WriteRegStr HKLM "Software\Classes\${ID}\shell\open\command" "" '"$INSTDIR\tyld.exe" "%1"'
!macroend
!macro Associate EXT ID
  WriteRegStr HKLM "Software\Classes\${EXT}" "" "${ID}"
  WriteRegStr HKLM "Software\Classes\${EXT}\OpenWithProgids" "${ID}" ""
!macroend
; Removes only what points to Tyld: another program's association stays.
!macro Unassociate EXT ID
  DeleteRegValue HKLM "Software\Classes\${EXT}\OpenWithProgids" "${ID}"
  ReadRegStr $0 HKLM "Software\Classes\${EXT}" ""
  StrCmp $0 "${ID}" 0 +2
  DeleteRegValue HKLM "Software\Classes\${EXT}" ""
  DeleteRegKey /ifempty HKLM "Software\Classes\${EXT}\OpenWithProgids"
  DeleteRegKey /ifempty HKLM "Software\Classes\${EXT}"
!macroend

Section "解析データファイル (.zpa .zpb .zpc .zpd .zpe .zpk) を Tyld で開く" SecData
  !insertmacro ProgId "${PROGID_DATA}" "解析データファイル"
  !insertmacro Associate ".zpa" "${PROGID_DATA}"
  !insertmacro Associate ".zpb" "${PROGID_DATA}"
  !insertmacro Associate ".zpc" "${PROGID_DATA}"
  !insertmacro Associate ".zpd" "${PROGID_DATA}"
  !insertmacro Associate ".zpe" "${PROGID_DATA}"
  !insertmacro Associate ".zpk" "${PROGID_DATA}"
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd

Section /o "メールファイル (.eml) を Tyld で開く" SecMail
  !insertmacro ProgId "${PROGID_MAIL}" "メールファイル"
  !insertmacro Associate ".eml" "${PROGID_MAIL}"
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  !insertmacro Unassociate ".zpa" "${PROGID_DATA}"
  !insertmacro Unassociate ".zpb" "${PROGID_DATA}"
  !insertmacro Unassociate ".zpc" "${PROGID_DATA}"
  !insertmacro Unassociate ".zpd" "${PROGID_DATA}"
  !insertmacro Unassociate ".zpe" "${PROGID_DATA}"
  !insertmacro Unassociate ".zpk" "${PROGID_DATA}"
  !insertmacro Unassociate ".eml" "${PROGID_MAIL}"
  DeleteRegKey HKLM "Software\Classes\${PROGID_DATA}"
  DeleteRegKey HKLM "Software\Classes\${PROGID_MAIL}"
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
  Delete "$SMPROGRAMS\Tyld.lnk"
  ; Only the files this setup installed: the folder may be one the user chose and shares.
  !include "${UNFILES}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${APPKEY}"
  DeleteRegKey HKLM "Software\Tyld"
SectionEnd
