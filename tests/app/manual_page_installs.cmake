# Installs the build BUILD into a fresh PREFIX and fails unless the manual page is in
# PREFIX/share/man/man1.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}"
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()
if(NOT EXISTS "${PREFIX}/share/man/man1/tolvanConfigInstaller.1")
  message(FATAL_ERROR "no share/man/man1/tolvanConfigInstaller.1 under ${PREFIX}")
endif()
