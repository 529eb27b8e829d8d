# tci_options: what every target of ours links for its include root, warnings and sanitizer
# flags. Shared by the project and by the resource tools when they are built on their own
# for the build machine of a cross build.
option(TCI_WERROR "Treat warnings as errors" OFF)
option(TCI_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(TCI_FUZZ "Build only the libFuzzer targets and what they need (clang)" OFF)

add_library(tci_options INTERFACE)
target_include_directories(tci_options INTERFACE ${CMAKE_CURRENT_LIST_DIR}/..)
target_compile_options(tci_options INTERFACE -Wall -Wextra -Wpedantic -Wshadow
                       -Wnon-virtual-dtor -Wold-style-cast -Wcast-align)
if(TCI_WERROR)
  target_compile_options(tci_options INTERFACE -Werror)
endif()
if(TCI_SANITIZE)
  target_compile_options(tci_options INTERFACE -fsanitize=address,undefined
                         -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(tci_options INTERFACE -fsanitize=address,undefined)
endif()
if(TCI_FUZZ)
  target_compile_options(tci_options INTERFACE -fsanitize=fuzzer-no-link)
endif()
