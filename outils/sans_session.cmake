# The compiler's and the simulated robot's libraries link neither the session nor anything that
# stands on it (the loader, the windows). Run by CTest:
#   cmake -DLIENS=<build folder>/liens_sans_session.cmake -P outils/sans_session.cmake
# where the configuration wrote what each library links, all the way down (outils/liens.cmake).
cmake_minimum_required(VERSION 3.25)
include(${LIENS})
set(INTERDITES ormel_session ormel_chargeur ormel_automate ormel_interface ormel_help ormel_commander
    ormel_options ormel_terminal ormel_arene ormel_app Qt6::Widgets Qt6::Gui Qt6::Multimedia)
set(fautes "")
foreach(bibliotheque IN LISTS BIBLIOTHEQUES)
  foreach(interdite IN LISTS INTERDITES)
    if(interdite IN_LIST LIENS_${bibliotheque})
      list(APPEND fautes "${bibliotheque} lie ${interdite}")
    endif()
  endforeach()
endforeach()
if(fautes)
  list(JOIN fautes "\n  " texte)
  message(FATAL_ERROR "Bibliothèques qui lient la session ou ce qui s'y appuie :\n  ${texte}")
endif()
list(JOIN BIBLIOTHEQUES " ni " texte)
message(STATUS "Ni ${texte} ne lient la session.")
