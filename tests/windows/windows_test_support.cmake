# What the Windows test programs need: GoogleTest built for Windows, and, under
# Wine, a fontconfig configuration the stand-in host's text layout reads.

# GoogleTest and GoogleMock from Debian's googletest sources (the package that
# the Linux build uses too), built with this toolchain.
set(RAVELLINE_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources for the cross build")
if(NOT EXISTS ${RAVELLINE_GOOGLETEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "No GoogleTest sources in ${RAVELLINE_GOOGLETEST_SOURCE}: install Debian's googletest package")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
add_subdirectory(${RAVELLINE_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# Its own sources, its own warnings: ours must not fail its build. (It names
# its targets GTest::gtest and GTest::gmock as the installed package does.)
foreach(library gtest gmock)
  set_target_properties(${library} PROPERTIES COMPILE_WARNING_AS_ERROR OFF)
endforeach()

# fontconfig, linked statically into a Windows program, reads
# <program directory>/fonts/fonts.conf. The one written here names the same
# font set as the Linux tests' (cmake/font_set.cmake), seen through drive Z:.
ravelline_write_font_set_conf(${RAVELLINE_FONTS_CONF} "Z:")

function(ravelline_windows_fonts_conf target)
  file(GENERATE OUTPUT $<TARGET_FILE_DIR:${target}>/fonts/fonts.conf INPUT ${RAVELLINE_FONTS_CONF})
endfunction()
