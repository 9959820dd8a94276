# The Instant Commander's EEPROM frame against the simulated robot in the same process (included
# from this folder's CMakeLists.txt).
ormel_test(tst_eeprom_adresse SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_eeprom_adresse.cpp
           ${CMAKE_CURRENT_LIST_DIR}/Commandant.h LIBS ormel_commander ormel_sim)
ormel_test(tst_eeprom_ecriture SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_eeprom_ecriture.cpp
           ${CMAKE_CURRENT_LIST_DIR}/Commandant.h LIBS ormel_commander ormel_sim)
