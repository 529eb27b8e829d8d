# GoogleTest as the tests link it (GTest::gtest, GTest::gtest_main, GTest::gmock): the
# system's for a native build; for a cross build, built here from Debian's googletest
# source package, since no library of the build machine fits the target.
if(NOT CMAKE_CROSSCOMPILING)
  find_package(GTest REQUIRED)
  return()
endif()
set(tci_googletest_source /usr/src/googletest)
if(NOT EXISTS ${tci_googletest_source}/CMakeLists.txt)
  message(FATAL_ERROR "The cross build needs GoogleTest's source in ${tci_googletest_source}"
                      " (Debian package googletest)")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
# Its project defines the GTest:: names itself.
add_subdirectory(${tci_googletest_source} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
