# cmake -DENTREE=FILE -DSORTIE=FILE.gz -P Compresser.cmake
# Compresses as Debian wants its manual pages and changelogs: at the highest level, and without
# the file's name and date in the header, so that the same source gives the same bytes.
find_program(GZIP gzip REQUIRED)
execute_process(COMMAND ${GZIP} -9 -n -c ${ENTREE} OUTPUT_FILE ${SORTIE} RESULT_VARIABLE resultat)
if(NOT resultat EQUAL 0)
  file(REMOVE ${SORTIE})
  message(FATAL_ERROR "gzip a échoué sur ${ENTREE} : ${resultat}")
endif()
