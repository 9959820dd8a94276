# The protocol's and the load's tests run without any window: none of these programs may link
# the widget library (or the multimedia one). Run by CTest:
#   cmake "-DPROGRAMMES=a;b;c" -P outils/sans_fenetres.cmake
set(fautes "")
foreach(programme IN LISTS PROGRAMMES)
  execute_process(COMMAND ldd "${programme}" OUTPUT_VARIABLE liens RESULT_VARIABLE r)
  if(NOT r EQUAL 0)
    list(APPEND fautes "${programme} : ldd a échoué")
  elseif(liens MATCHES "libQt6(Widgets|Multimedia|Gui)")
    list(APPEND fautes "${programme} lie ${CMAKE_MATCH_0}")
  endif()
endforeach()
if(fautes)
  list(JOIN fautes "\n  " texte)
  message(FATAL_ERROR "Programmes qui lient une bibliothèque de fenêtres :\n  ${texte}")
endif()
message(STATUS "Aucun de ces programmes ne lie de fenêtre.")
