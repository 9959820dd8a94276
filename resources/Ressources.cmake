# The files the program reads at run time: the help text and the four sounds, found beside the
# program (or in share/ormel once installed on Linux), and the picture of the speed bars.
#   include(${CMAKE_SOURCE_DIR}/resources/Ressources.cmake)
#   ormel_ressources(ormel)     copies them beside the program at each build and installs them
include(GNUInstallDirs)

set(ORMEL_DOSSIER_RESSOURCES ${CMAKE_CURRENT_LIST_DIR})
set(ORMEL_FICHIERS_RESSOURCES
  ${CMAKE_CURRENT_LIST_DIR}/HLD_AIDE.TXT
  ${CMAKE_CURRENT_LIST_DIR}/Bonk.wav
  ${CMAKE_CURRENT_LIST_DIR}/woodblk.wav
  ${CMAKE_CURRENT_LIST_DIR}/son1.wav
  ${CMAKE_CURRENT_LIST_DIR}/blaster1.wav)
set(ORMEL_IMAGE_BARRE ${CMAKE_CURRENT_LIST_DIR}/barre.png)

function(ormel_ressources cible)
  add_custom_command(TARGET ${cible} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${ORMEL_FICHIERS_RESSOURCES} $<TARGET_FILE_DIR:${cible}>
    VERBATIM)
  # On Windows they stand beside the program, as in the build folder.
  if(ORMEL_WINDOWS)
    install(FILES ${ORMEL_FICHIERS_RESSOURCES} DESTINATION ${CMAKE_INSTALL_BINDIR})
  else()
    install(FILES ${ORMEL_FICHIERS_RESSOURCES} DESTINATION ${CMAKE_INSTALL_DATADIR}/ormel)
  endif()
endfunction()
