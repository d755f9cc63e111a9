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
set(CPACK_PACKAGE_VENDOR "Control de Grua Excavadora")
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
# Spanish names for the uninstaller and its Start-menu entry. CPack's template names that entry
# "Uninstall" in every language: it is renamed once made, and removed under its new name.
set(CPACK_NSIS_UNINSTALL_NAME Desinstalar)
# Written to CPack's configuration as they stand (CPACK_VERBATIM_VARIABLES), in NSIS's single quotes.
set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS [=[
  IfFileExists '$SMPROGRAMS\$STARTMENU_FOLDER\Uninstall.lnk' 0 +3
    Delete '$SMPROGRAMS\$STARTMENU_FOLDER\Desinstalar.lnk'
    Rename '$SMPROGRAMS\$STARTMENU_FOLDER\Uninstall.lnk' '$SMPROGRAMS\$STARTMENU_FOLDER\Desinstalar.lnk'
]=])
set(CPACK_NSIS_DELETE_ICONS_EXTRA [=[
  Delete '$SMPROGRAMS\$MUI_TEMP\Desinstalar.lnk'
]=])
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_GENERATOR NSIS ZIP)
include(CPack)
