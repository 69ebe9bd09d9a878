# Every public header compiled by itself, as an outside program includes it: one unit per header
# holding only its include, with the public folder and Qt on the path and nothing of the engine's
# private folders. One more unit includes them all and keeps every inline function they define,
# and the whole is linked against the library with nothing left undefined, so that what a header
# defines inline calls only what the library exports. The build compiles the units alongside
# everything else, so that they run in parallel and ccache keeps them; the test below brings them
# up to date, so that it fails when a header changed since does not stand alone. No precompiled
# header here: it would supply what a header forgot to include.
file(GLOB_RECURSE QBPDFKIT_PUBLIC_HEADERS CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}/QBPDFKit/include
  ${PROJECT_SOURCE_DIR}/QBPDFKit/include/QBPDFKit/*.h)
set(public_header_units)
set(all_public_headers "")
foreach(header ${QBPDFKIT_PUBLIC_HEADERS})
  string(REGEX REPLACE "[/.]" "_" unit_name ${header})
  set(unit ${CMAKE_CURRENT_BINARY_DIR}/public-headers/${unit_name}.cpp)
  file(CONFIGURE OUTPUT ${unit} CONTENT "#include <${header}>\n")
  list(APPEND public_header_units ${unit})
  string(APPEND all_public_headers "#include <${header}>\n")
endforeach()
set(all_public_headers_unit ${CMAKE_CURRENT_BINARY_DIR}/public-headers/all.cpp)
file(CONFIGURE OUTPUT ${all_public_headers_unit} CONTENT "${all_public_headers}")
add_library(QBPDFKitPublicHeadersAlone SHARED ${public_header_units} ${all_public_headers_unit})
target_include_directories(QBPDFKitPublicHeadersAlone PRIVATE ${PROJECT_SOURCE_DIR}/QBPDFKit/include)
target_link_libraries(QBPDFKitPublicHeadersAlone PRIVATE QBPDFKit Qt6::Core Qt6::Gui)
# Nothing here runs: unoptimised and without debug information, the units compile fast.
target_compile_options(QBPDFKitPublicHeadersAlone PRIVATE -O0 -g0)
# Fuzzer builds leave the coverage runtime's symbols to the executables that link it.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT FOLVEX_BUILD_FUZZERS)
  set_source_files_properties(${all_public_headers_unit} PROPERTIES COMPILE_OPTIONS -fkeep-inline-functions)
  target_link_options(QBPDFKitPublicHeadersAlone PRIVATE LINKER:--no-undefined)
endif()
add_test(NAME QBPDFKitPublicHeadersCompileAlone
  COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target QBPDFKitPublicHeadersAlone)
