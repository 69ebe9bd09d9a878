# Installs the build into a fresh prefix, then builds the outside program against it, once
# through the CMake package and once through pkg-config, and runs both under a plain
# QCoreApplication (and with no application): each must print the page count and page 1's text.
#   cmake -DBUILD_DIR=… -DWORK_DIR=… -DLIBDIR=… -DCXX=… [-DLAUNCHER=ccache] -P InstallTest.cmake
cmake_minimum_required(VERSION 3.25)

set(prefix ${WORK_DIR}/prefix)
set(source ${CMAKE_CURRENT_LIST_DIR})
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${ARGN}\nfailed (${result}):\n${output}")
  endif()
  set(output "${output}" PARENT_SCOPE)
endfunction()

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

# A one-page file whose page shows a line of text in Helvetica, with exact offsets.
set(content "BT /F1 12 Tf 20 100 Td (Hello from outside) Tj ET")
string(LENGTH "${content}" contentLength)
set(objects
  "<< /Type /Catalog /Pages 2 0 R >>"
  "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"
  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R >>"
  "<< /Length ${contentLength} >>\nstream\n${content}\nendstream"
  "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>")
set(pdf "%PDF-1.4\n")
set(xref "xref\n0 6\n0000000000 65535 f \n")
set(number 1)
foreach(object IN LISTS objects)
  string(LENGTH "${pdf}" offset)
  string(APPEND pdf "${number} 0 obj\n${object}\nendobj\n")
  string(LENGTH "${offset}" digits)
  math(EXPR padCount "10 - ${digits}")
  string(REPEAT "0" ${padCount} padding)
  string(APPEND xref "${padding}${offset} 00000 n \n")
  math(EXPR number "${number} + 1")
endforeach()
string(LENGTH "${pdf}" startxref)
string(APPEND pdf "${xref}trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n${startxref}\n%%EOF\n")
set(file ${WORK_DIR}/hello.pdf)
file(WRITE ${file} "${pdf}")

# The installed library, modules and programs find what they need without a search path.
set(ENV{LD_LIBRARY_PATH} "")
function(expect_output)
  foreach(expected "pages: 1" "text: Hello from outside")
    string(FIND "${output}" "${expected}\n" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "\"${expected}\" missing from:\n${output}")
    endif()
  endforeach()
  if(output MATCHES "cannot be loaded|helper program is missing")
    message(FATAL_ERROR "the engine's private folder was not found:\n${output}")
  endif()
endfunction()

set(launcher)
if(LAUNCHER)
  set(launcher -DCMAKE_CXX_COMPILER_LAUNCHER=${LAUNCHER})
endif()
run(${CMAKE_COMMAND} -S ${source} -B ${WORK_DIR}/package -G Ninja -DCMAKE_BUILD_TYPE=Release
  -DCMAKE_CXX_COMPILER=${CXX} ${launcher} -DCMAKE_PREFIX_PATH=${prefix})
run(${CMAKE_COMMAND} --build ${WORK_DIR}/package)
run(${WORK_DIR}/package/outside ${file} ${WORK_DIR}/saved.pdf)
expect_output()
# The saved file reads back the same, here with no application object at all.
run(${WORK_DIR}/package/outside --no-application ${WORK_DIR}/saved.pdf)
expect_output()

set(ENV{PKG_CONFIG_PATH} ${prefix}/${LIBDIR}/pkgconfig)
run(pkg-config --cflags --libs qbpdfkit)
separate_arguments(flags UNIX_COMMAND "${output}")
run(${LAUNCHER} ${CXX} ${source}/OutsideProgram.cpp -o ${WORK_DIR}/outside-pkgconfig ${flags}
  -Wl,-rpath,${prefix}/${LIBDIR})
run(${WORK_DIR}/outside-pkgconfig ${file})
expect_output()

run(${prefix}/bin/qbpdftool pages ${file})
# With no page tree every open attempt fails but the last, which starts the redraw helper from
# the private folder beside the installed library (the same lookup as the modules'): the helper
# must be found and run, though it finds no page either. The blanks keep every offset.
string(REPLACE "/Pages 2 0 R" "            " pdf "${pdf}")
file(WRITE ${WORK_DIR}/no-page-tree.pdf "${pdf}")
execute_process(COMMAND ${prefix}/bin/qbpdftool pages ${WORK_DIR}/no-page-tree.pdf OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT output MATCHES "The redraw of the document failed: it found no page to draw")
  message(FATAL_ERROR "the installed redraw helper did not run:\n${output}")
endif()
