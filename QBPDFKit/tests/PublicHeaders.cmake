# Every public header compiled by itself, as an outside program includes it: one unit per header
# holding only its include, with the public folder and Qt on the path and nothing of the engine's
# private folders. Built by the test below, not by the normal build, so that the test is what
# fails when a header does not stand alone.
file(GLOB_RECURSE QBPDFKIT_PUBLIC_HEADERS CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}/QBPDFKit/include
  ${PROJECT_SOURCE_DIR}/QBPDFKit/include/QBPDFKit/*.h)
set(public_header_units)
foreach(header ${QBPDFKIT_PUBLIC_HEADERS})
  string(REGEX REPLACE "[/.]" "_" unit_name ${header})
  set(unit ${CMAKE_CURRENT_BINARY_DIR}/public-headers/${unit_name}.cpp)
  file(CONFIGURE OUTPUT ${unit} CONTENT "#include <${header}>\n")
  list(APPEND public_header_units ${unit})
endforeach()
add_library(QBPDFKitPublicHeadersAlone OBJECT EXCLUDE_FROM_ALL ${public_header_units})
target_include_directories(QBPDFKitPublicHeadersAlone PRIVATE ${PROJECT_SOURCE_DIR}/QBPDFKit/include)
target_link_libraries(QBPDFKitPublicHeadersAlone PRIVATE Qt6::Core Qt6::Gui)
add_test(NAME QBPDFKitPublicHeadersCompileAlone
  COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target QBPDFKitPublicHeadersAlone)
