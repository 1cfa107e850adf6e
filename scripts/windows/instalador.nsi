; Installer of the Windows programs. scripts/windows.sh runs it:
;   makensis -DVERSION=x.y.z -DENTREGA=<folder to ship> -DARCHIVOS=<list of removals> -DSALIDA=<installer>
; 64-bit, like the programs.
Target amd64-unicode
!include "MUI2.nsh"

Name "expimpventas ${VERSION}"
OutFile "${SALIDA}"
; The programs write beside themselves (their settings, the working copy of an import),
; so not under "Archivos de programa", where only administrators write.
InstallDir "C:\expimpventas"
InstallDirRegKey HKLM "Software\expimpventas" "Carpeta"
RequestExecutionLevel admin
SetCompressor /SOLID lzma

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Spanish"

!define DESINSTALACION "Software\Microsoft\Windows\CurrentVersion\Uninstall\expimpventas"

Section "expimpventas"
  SetOutPath "$INSTDIR"
  File /r "${ENTREGA}/*.*"
  ; Every account of the machine uses the same folder: they all write in it.
  nsExec::Exec 'icacls "$INSTDIR" /grant *S-1-5-32-545:(OI)(CI)M'
  WriteUninstaller "$INSTDIR\desinstalar.exe"
  SetShellVarContext all
  CreateDirectory "$SMPROGRAMS\expimpventas"
  CreateShortcut "$SMPROGRAMS\expimpventas\expimpventas.lnk" "$INSTDIR\expimpventas.exe"
  CreateShortcut "$SMPROGRAMS\expimpventas\Desinstalar expimpventas.lnk" "$INSTDIR\desinstalar.exe"
  WriteRegStr HKLM "Software\expimpventas" "Carpeta" "$INSTDIR"
  WriteRegStr HKLM "${DESINSTALACION}" "DisplayName" "expimpventas"
  WriteRegStr HKLM "${DESINSTALACION}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${DESINSTALACION}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${DESINSTALACION}" "UninstallString" '"$INSTDIR\desinstalar.exe"'
  WriteRegDWORD HKLM "${DESINSTALACION}" "NoModify" 1
  WriteRegDWORD HKLM "${DESINSTALACION}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  ; Only what the installer put there, and the programs' working copy: the users'
  ; settings (expimpventas.ini) stay, and with them the folder.
  !include "${ARCHIVOS}"
  Delete "$INSTDIR\Temporal131008.txt"
  Delete "$INSTDIR\Temporal131008.txt.lock"
  Delete "$INSTDIR\desinstalar.exe"
  RMDir "$INSTDIR"
  SetShellVarContext all
  RMDir /r "$SMPROGRAMS\expimpventas"
  DeleteRegKey HKLM "${DESINSTALACION}"
  DeleteRegKey HKLM "Software\expimpventas"
SectionEnd
