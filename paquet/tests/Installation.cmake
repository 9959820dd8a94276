# cmake -DCONSTRUCTION=BUILD -DARBRE=FOLDER -DPROGRAMME=TEST -P Installation.cmake
# Installs the build into FOLDER as into any prefix, puts the test program into its bin/ and
# runs it from there, with nothing pointing it at the source tree.
file(REMOVE_RECURSE ${ARBRE})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${CONSTRUCTION} --prefix ${ARBRE}
                OUTPUT_QUIET RESULT_VARIABLE resultat)
if(NOT resultat EQUAL 0)
  message(FATAL_ERROR "cmake --install dans ${ARBRE} a échoué : ${resultat}")
endif()
file(COPY ${PROGRAMME} DESTINATION ${ARBRE}/bin)
get_filename_component(nom ${PROGRAMME} NAME)
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=ORMEL_RESSOURCES ${ARBRE}/bin/${nom}
                RESULT_VARIABLE resultat)
if(NOT resultat EQUAL 0)
  message(FATAL_ERROR "${nom} a échoué dans l'arbre installé : ${resultat}")
endif()
file(REMOVE_RECURSE ${ARBRE})
