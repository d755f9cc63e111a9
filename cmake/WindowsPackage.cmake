# What ships for Windows: control-grua.exe and its wiring check control-grua-prueba.exe, with a
# Spanish README and the licence, as an installer (cpack -G NSIS, Debian's nsis) and as a zip. The
# test stand-ins of the driver library are not installed and never ship.
install(TARGETS control-grua control-grua-prueba RUNTIME DESTINATION .)
# Texts with Windows line ends, which every Notepad shows; LEEME.txt starts with the UTF-8 mark
# so that its accents show too.
configure_file(${PROJECT_SOURCE_DIR}/docs/windows/LEEME.txt ${PROJECT_BINARY_DIR}/LEEME.txt NEWLINE_STYLE CRLF)
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_BINARY_DIR}/LICENCIA.txt NEWLINE_STYLE CRLF)
install(FILES ${PROJECT_BINARY_DIR}/LEEME.txt ${PROJECT_BINARY_DIR}/LICENCIA.txt DESTINATION .)

set(CPACK_PACKAGE_NAME control-grua)
# Who makes it, as in the licence and the programs' version resources.
set(CPACK_PACKAGE_VENDOR "The control-grua developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Consola de mando de la grúa excavadora por el puerto paralelo")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_SYSTEM_NAME win32)
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Control de Grua")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_NSIS_DISPLAY_NAME "Control de Grua Excavadora")
set(CPACK_NSIS_PACKAGE_NAME "Control de Grua Excavadora")
set(CPACK_NSIS_MUI_ICON ${PROJECT_SOURCE_DIR}/panel/images/icon.ico)
set(CPACK_NSIS_INSTALLED_ICON_NAME control-grua.exe)
set(CPACK_NSIS_MENU_LINKS "control-grua.exe" "Control de Grua Excavadora" "control-grua-prueba.exe" "Prueba de cableado"
    "LEEME.txt" "Léame")
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
# A Unicode installer: its Spanish pages and "Léame" read right whatever the PC's code page.
set(CPACK_NSIS_DEFINES "Unicode true")
# The Spanish titles of the welcome and finish pages take three lines; in two they are clipped.
set(CPACK_NSIS_WELCOME_TITLE_3LINES ON)
set(CPACK_NSIS_FINISH_TITLE_3LINES ON)
# Spanish names for the uninstaller and its Start-menu entry. CPack's template names that entry
# "Uninstall" in every language: it is renamed once made, and removed under its new name.
set(CPACK_NSIS_UNINSTALL_NAME Desinstalar)
# Written to CPack's configuration as they stand (CPACK_VERBATIM_VARIABLES), in NSIS's single quotes.
# Where it is installed and how much room it takes, for the system's list of programs.
set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS [=[
  IfFileExists '$SMPROGRAMS\$STARTMENU_FOLDER\Uninstall.lnk' 0 +3
    Delete '$SMPROGRAMS\$STARTMENU_FOLDER\Desinstalar.lnk'
    Rename '$SMPROGRAMS\$STARTMENU_FOLDER\Uninstall.lnk' '$SMPROGRAMS\$STARTMENU_FOLDER\Desinstalar.lnk'
  WriteRegStr SHCTX '@UNINSTALL_KEY@' 'InstallLocation' '$INSTDIR'
  SectionGetSize 0 $0
  WriteRegDWORD SHCTX '@UNINSTALL_KEY@' 'EstimatedSize' $0
]=])
# CPack's own key for the program (CPACK_PACKAGE_INSTALL_REGISTRY_KEY's default: name and version).
set(UNINSTALL_KEY "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\${CPACK_PACKAGE_NAME} ${CPACK_PACKAGE_VERSION}")
string(CONFIGURE "${CPACK_NSIS_EXTRA_INSTALL_COMMANDS}" CPACK_NSIS_EXTRA_INSTALL_COMMANDS @ONLY)
set(CPACK_NSIS_DELETE_ICONS_EXTRA [=[
  Delete '$SMPROGRAMS\$MUI_TEMP\Desinstalar.lnk'
]=])
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_GENERATOR NSIS ZIP)
include(CPack)
