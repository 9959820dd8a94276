# Ormel as a Windows program (included from the top-level CMakeLists.txt on Windows):
# - at install time, windeployqt gathers the Qt libraries and plugins beside ormel.exe (Qt's
#   deployment script), so the installed folder runs on a machine without Qt;
# - cpack -G NSIS in the build folder makes an installer (NSIS's makensis must be on the PATH)
#   with a Start-menu shortcut to ormel.exe, an uninstaller, and the choice of putting the
#   program's folder on the PATH, so that "ormel" in cmd.exe or PowerShell runs ormel.com;
#   cpack -G ZIP makes the same folder as an archive.
include(GNUInstallDirs)

qt_generate_deploy_app_script(TARGET ormel FILENAME_VARIABLE ormel_deploiement NO_UNSUPPORTED_PLATFORM_ERROR)
install(SCRIPT ${ormel_deploiement})
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/sim/PROTOCOLE.md ${CMAKE_SOURCE_DIR}/paquet/copyright
        DESTINATION doc)

set(CPACK_GENERATOR NSIS ZIP)
set(CPACK_PACKAGE_NAME Ormel)
set(CPACK_PACKAGE_VENDOR Ormel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Pilote un petit robot à PIC par la liaison série")
set(CPACK_PACKAGE_INSTALL_DIRECTORY Ormel)
# The Start-menu shortcut: bin\ormel.exe, the window program, which opens no console.
set(CPACK_PACKAGE_EXECUTABLES ormel Ormel)
set(CPACK_NSIS_DISPLAY_NAME Ormel)
set(CPACK_NSIS_PACKAGE_NAME Ormel)
set(CPACK_NSIS_INSTALLED_ICON_NAME bin\\\\ormel.exe)
set(CPACK_NSIS_MODIFY_PATH ON)
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
include(CPack)
