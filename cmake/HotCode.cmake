# Code run while a document opens is spread over the whole text of the engine and of the programs,
# and the kernel maps a file's pages 64 KB around each fault: a thousand scattered functions keep
# nearly all the text resident. Each function gets a section of its own and lld places those in
# hot-functions.txt (written by scripts/order-hot-code) first, together. A stale list costs memory
# only: unlisted functions keep their usual place and names that no longer exist are skipped.
# Without lld the program links as before. Sanitizer and fuzzer builds are not about memory.
find_program(FOLVEX_LLD ld.lld)
set(FOLVEX_HOT_FUNCTIONS ${CMAKE_CURRENT_LIST_DIR}/hot-functions.txt)
set(FOLVEX_ORDER_HOT_CODE OFF)
if(FOLVEX_LLD AND NOT FOLVEX_SANITIZE AND NOT FOLVEX_BUILD_FUZZERS)
  set(FOLVEX_ORDER_HOT_CODE ON)
endif()

# Compiles TARGETS' own sources one function to a section, so that the linker can move each.
function(folvex_split_functions)
  if(FOLVEX_ORDER_HOT_CODE)
    foreach(target IN LISTS ARGN)
      target_compile_options(${target} PRIVATE -ffunction-sections)
    endforeach()
  endif()
endfunction()

# Links TARGETS with the listed functions first.
function(folvex_hot_code_first)
  if(FOLVEX_ORDER_HOT_CODE)
    foreach(target IN LISTS ARGN)
      target_link_options(${target} PRIVATE -fuse-ld=lld
        "LINKER:--symbol-ordering-file=${FOLVEX_HOT_FUNCTIONS}" "LINKER:--no-warn-symbol-ordering")
      set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${FOLVEX_HOT_FUNCTIONS})
    endforeach()
  endif()
endfunction()
