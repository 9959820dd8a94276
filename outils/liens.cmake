# What a library links, all the way down (its own libraries and theirs, PUBLIC and PRIVATE alike),
# as the configuration knows it. Included by the root CMakeLists.txt once every target exists.
function(ormel_liens_transitifs cible sortie)
  set(vus "")
  set(a_voir ${cible})
  while(a_voir)
    list(POP_FRONT a_voir t)
    # A private dependency of a static library reaches its users as $<LINK_ONLY:...>.
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" t "${t}")
    if(t IN_LIST vus OR NOT TARGET ${t})
      continue()
    endif()
    list(APPEND vus ${t})
    get_target_property(importee ${t} IMPORTED)
    if(importee)
      continue()
    endif()
    get_target_property(liens ${t} LINK_LIBRARIES)
    if(liens)
      list(APPEND a_voir ${liens})
    endif()
  endwhile()
  list(REMOVE_ITEM vus ${cible})
  set(${sortie} ${vus} PARENT_SCOPE)
endfunction()

# The libraries below the session must stay below it: the compiler links QtCore, the text helpers
# and the command-line reader only, and the simulated robot (which compiles a program for
# --executer) the line's interface and the compiler, never the session nor what stands on it. The
# test sans_session reads what each links from the file written here.
set(ORMEL_SANS_SESSION ormel_compiler ormel_sim)
set(texte "")
foreach(bibliotheque IN LISTS ORMEL_SANS_SESSION)
  ormel_liens_transitifs(${bibliotheque} liens)
  string(APPEND texte "set(LIENS_${bibliotheque} \"${liens}\")\n")
endforeach()
string(APPEND texte "set(BIBLIOTHEQUES \"${ORMEL_SANS_SESSION}\")\n")
file(WRITE ${CMAKE_BINARY_DIR}/liens_sans_session.cmake "${texte}")
add_test(NAME sans_session COMMAND ${CMAKE_COMMAND} -DLIENS=${CMAKE_BINARY_DIR}/liens_sans_session.cmake
         -P ${CMAKE_SOURCE_DIR}/outils/sans_session.cmake)
