# One set of fonts for everything that checks the project: the tests, the
# fuzzers, the benchmarks and the guide's pictures. fontconfig sees the fonts
# that tests/fonts/font_set.txt lists and no others, through
# RAVELLINE_FONTS_CONF (set as FONTCONFIG_FILE), whatever else the machine
# or its user has installed. ravelline-render itself, as users run it, keeps
# seeing every installed font.
#
# fontconfig takes whole folders, not single files, so the set is a folder of
# links to the listed files, with its own cache beside it:
#   <build>/fonts/files/   one link a font
#   <build>/fonts/cache/   fontconfig's cache of that folder
#   <build>/fonts/fonts.conf

set(RAVELLINE_FONT_SET_LIST ${CMAKE_SOURCE_DIR}/tests/fonts/font_set.txt)
set(RAVELLINE_FONT_SET_ROOT ${CMAKE_BINARY_DIR}/fonts)
set(RAVELLINE_FONTS_CONF ${RAVELLINE_FONT_SET_ROOT}/fonts.conf)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${RAVELLINE_FONT_SET_LIST}
  ${CMAKE_SOURCE_DIR}/tests/fonts/fonts.conf.in)

# The listed files, in the list's order, into `out_var`. A file that is not
# installed stops the configure, naming the package that installs it.
function(ravelline_font_set_files out_var)
  file(STRINGS ${RAVELLINE_FONT_SET_LIST} lines REGEX "^[^#]")
  set(files "")
  foreach(line IN LISTS lines)
    string(REGEX MATCH "^([^ ]+) +(/[^ ]+)$" matched "${line}")
    if(NOT matched)
      message(FATAL_ERROR "${RAVELLINE_FONT_SET_LIST}: not a package and a file: '${line}'")
    endif()
    if(NOT EXISTS ${CMAKE_MATCH_2})
      message(FATAL_ERROR "The tests' font ${CMAKE_MATCH_2} is not installed: install Debian's ${CMAKE_MATCH_1} "
        "(scripts/build-deps installs every font the tests use)")
    endif()
    list(APPEND files ${CMAKE_MATCH_2})
  endforeach()
  set(${out_var} ${files} PARENT_SCOPE)
endfunction()

# Writes the folder of links and a configuration `conf` that names it, with
# every path prefixed by `root` (drive Z: for Windows programs under Wine,
# which see the build machine's root there; empty on Linux).
function(ravelline_write_font_set_conf conf root)
  ravelline_font_set_files(files)
  set(dir ${RAVELLINE_FONT_SET_ROOT}/files)
  file(REMOVE_RECURSE ${dir})
  file(MAKE_DIRECTORY ${dir})
  foreach(font IN LISTS files)
    get_filename_component(name ${font} NAME)
    file(CREATE_LINK ${font} ${dir}/${name} SYMBOLIC)
  endforeach()
  set(RAVELLINE_FONT_SET_DIR "${root}${dir}")
  set(RAVELLINE_FONT_SET_CACHE "${root}${RAVELLINE_FONT_SET_ROOT}/cache")
  configure_file(${CMAKE_SOURCE_DIR}/tests/fonts/fonts.conf.in ${conf} @ONLY)
endfunction()

# The test properties that make a test see the font set.
set(RAVELLINE_FONT_SET_TEST_ENVIRONMENT FONTCONFIG_FILE=${RAVELLINE_FONTS_CONF})

if(NOT WIN32)
  ravelline_write_font_set_conf(${RAVELLINE_FONTS_CONF} "")
endif()
