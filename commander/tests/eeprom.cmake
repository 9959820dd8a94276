# The Instant Commander's EEPROM frame against the simulated robot (included from this folder's
# CMakeLists.txt).
ormel_test(tst_eeprom_adresse UNIX SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_eeprom_adresse.cpp LIBS ormel_banc)
ormel_test(tst_eeprom_ecriture UNIX SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_eeprom_ecriture.cpp LIBS ormel_banc)
