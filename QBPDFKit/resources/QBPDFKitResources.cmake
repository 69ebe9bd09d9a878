# Engine resources, taken at build time from Debian's packages (see scripts/setup) and compiled
# into the library, so that no lookup can fail at run time:
#   aglfn             -> the glyph list ("glyphlist.txt") and the dingbats glyph list
#   poppler-data      -> the predefined UCS-2 character maps of the Adobe character collections
#   fonts-urw-base35  -> the width tables of the 14 standard fonts (generated from AFM metrics)
# and the document templates of resources/templates (a blank page, an empty portfolio, the
# form-submit instruction pages).

set(QBPDF_GLYPH_LIST /usr/share/aglfn/glyphlist.txt)
set(QBPDF_DINGBATS_LIST /usr/share/aglfn/zapfdingbats.txt)
set(QBPDF_CMAP_DIR /usr/share/poppler/cMap)
set(QBPDF_AFM_DIR /usr/share/fonts/type1/urw-base35)
set(QBPDF_UCS2_CMAPS Adobe-CNS1 Adobe-GB1 Adobe-Japan1 Adobe-KR Adobe-Korea1)

# Table name = AFM file of the metric-compatible face.
set(QBPDF_STANDARD_WIDTHS
  QBPDFFontTimesRomanWidths=NimbusRoman-Regular
  QBPDFFontTimesBoldWidths=NimbusRoman-Bold
  QBPDFFontTimesItalicWidths=NimbusRoman-Italic
  QBPDFFontTimesBoldItalicWidths=NimbusRoman-BoldItalic
  QBPDFFontHelveticaWidths=NimbusSans-Regular
  QBPDFFontHelveticaBoldWidths=NimbusSans-Bold
  QBPDFFontHelveticaObliqueWidths=NimbusSans-Italic
  QBPDFFontHelveticaBoldObliqueWidths=NimbusSans-BoldItalic
  QBPDFFontCourierWidths=NimbusMonoPS-Regular
  QBPDFFontCourierBoldWidths=NimbusMonoPS-Bold
  QBPDFFontCourierObliqueWidths=NimbusMonoPS-Italic
  QBPDFFontCourierBoldObliqueWidths=NimbusMonoPS-BoldItalic
  QBPDFFontSymbolWidths=StandardSymbolsPS
  QBPDFFontZapfDingbatsWidths=D050000L)

function(qbpdf_require_file path package)
  if(NOT EXISTS "${path}")
    message(FATAL_ERROR "${path} is missing: install the Debian package ${package} (scripts/setup)")
  endif()
endfunction()

find_package(Python3 REQUIRED COMPONENTS Interpreter)
qbpdf_require_file(${QBPDF_GLYPH_LIST} aglfn)
qbpdf_require_file(${QBPDF_DINGBATS_LIST} aglfn)

set(width_arguments)
set(afm_files)
foreach(entry IN LISTS QBPDF_STANDARD_WIDTHS)
  string(REPLACE "=" ";" pair ${entry})
  list(GET pair 0 table)
  list(GET pair 1 face)
  set(afm ${QBPDF_AFM_DIR}/${face}.afm)
  qbpdf_require_file(${afm} fonts-urw-base35)
  list(APPEND width_arguments ${table}=${afm})
  list(APPEND afm_files ${afm})
endforeach()

set(generator ${CMAKE_CURRENT_SOURCE_DIR}/resources/generate_font_tables.py)
set(generated_tables ${CMAKE_CURRENT_BINARY_DIR}/generated/QBPDFFontTablesGenerated.cpp)
add_custom_command(
  OUTPUT ${generated_tables}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/generated
  COMMAND Python3::Interpreter ${generator} ${generated_tables} ${QBPDF_GLYPH_LIST} ${QBPDF_DINGBATS_LIST} ${width_arguments}
  DEPENDS ${generator} ${QBPDF_GLYPH_LIST} ${QBPDF_DINGBATS_LIST} ${afm_files}
  COMMENT "Generating the standard font tables"
  VERBATIM)
target_sources(QBPDFKitObjects PRIVATE ${generated_tables})

set(resource_files ${QBPDF_GLYPH_LIST} ${QBPDF_DINGBATS_LIST})
set_source_files_properties(${QBPDF_GLYPH_LIST} PROPERTIES QT_RESOURCE_ALIAS glyphlist.txt)
set_source_files_properties(${QBPDF_DINGBATS_LIST} PROPERTIES QT_RESOURCE_ALIAS zapfdingbats.txt)
foreach(collection IN LISTS QBPDF_UCS2_CMAPS)
  set(cmap ${QBPDF_CMAP_DIR}/${collection}/${collection}-UCS2)
  qbpdf_require_file(${cmap} poppler-data)
  set_source_files_properties(${cmap} PROPERTIES QT_RESOURCE_ALIAS ${collection}-UCS2)
  list(APPEND resource_files ${cmap})
endforeach()
foreach(template blankpage blankportfolio submitinfo submitinfo-tavrel)
  set(template_file ${CMAKE_CURRENT_SOURCE_DIR}/resources/templates/${template}.pdf)
  set_source_files_properties(${template_file} PROPERTIES QT_RESOURCE_ALIAS ${template}.pdf)
  list(APPEND resource_files ${template_file})
endforeach()
qt_add_resources(QBPDFKitObjects qbpdfkit_resources PREFIX /QBPDFKit FILES ${resource_files})
